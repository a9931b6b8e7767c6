# End-to-end tests of a damaged package: copies of the installer with a
# changed byte in their package, and a test copy of the installer without
# the start-up check, to reach the install with an entry missing.

# As the installer, with a stand-in for OpenCheckedPackage listed before the
# libraries, so that the check's own object is never linked in.
add_executable(installer_unchecked WIN32
    ${CMAKE_SOURCE_DIR}/program/main.cpp
    ${CMAKE_SOURCE_DIR}/program/install_script.cpp
    e2e/unchecked_package.cpp
    ${INSTALLER_RC})
add_dependencies(installer_unchecked installer_resources)
target_include_directories(installer_unchecked PRIVATE ${INSTALLER_RC_INCLUDE} ${CMAKE_SOURCE_DIR}/resources)
target_compile_options(installer_unchecked PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PRODUCT_COMPILE_OPTIONS}>)
target_link_options(installer_unchecked PRIVATE ${PRODUCT_LINK_OPTIONS})
target_link_libraries(installer_unchecked PRIVATE installer_pages installer_actions installer_package installer_base installer_system)

add_wine_test(damaged_package_test
    SOURCES e2e/damaged_package_test.cpp
    LIBRARIES e2e_install_flow)
target_compile_definitions(damaged_package_test PRIVATE
    INSTALLER_UNCHECKED_UNIX_PATH="$<TARGET_FILE:installer_unchecked>")
add_dependencies(damaged_package_test installer_unchecked)

# A library that leaves a marker file when it is loaded, planted by the test
# beside the installer and in its current directory under the names of the
# libraries the installer loads.
add_library(planted_library SHARED e2e/planted_library.cpp)
set_target_properties(planted_library PROPERTIES PREFIX "")
target_link_options(planted_library PRIVATE -static)

add_wine_test(planted_library_test
    SOURCES e2e/planted_library_test.cpp
    LIBRARIES e2e_install_flow)
target_compile_definitions(planted_library_test PRIVATE
    PLANTED_LIBRARY_UNIX_PATH="$<TARGET_FILE:planted_library>")
add_dependencies(planted_library_test planted_library)
