# The host build: pure code under AddressSanitizer/UBSan, and the fuzzers.

option(INSTALLER_SANITIZE "Build the host tests with AddressSanitizer and UBSan" ON)
option(INSTALLER_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(INSTALLER_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

find_package(GTest REQUIRED)
include(GoogleTest)

add_subdirectory(package)
add_subdirectory(tests/host)
