# End-to-end tests: GoogleTest programs that start the installer and work
# its windows from outside through a small driver (e2e/driver.h), and the
# walk through every page for screenshots (tools/screenshot-walk).

add_library(e2e_driver STATIC
    e2e/driver.cpp
    e2e/flow.cpp
)
# The installer as the driver starts it (the driver turns the path into
# Wine's Z: form).
target_compile_definitions(e2e_driver PRIVATE INSTALLER_UNIX_PATH="$<TARGET_FILE:installer>")
target_link_libraries(e2e_driver PUBLIC user32)
add_dependencies(e2e_driver installer)

add_wine_test(pages_test
    SOURCES e2e/pages_test.cpp
    LIBRARIES e2e_driver)
add_wine_test(error_page_test
    SOURCES e2e/error_page_test.cpp
    LIBRARIES e2e_driver)

# Not a test: run by tools/screenshot-walk.
add_executable(walk e2e/walk.cpp)
target_link_libraries(walk PRIVATE e2e_driver)
target_link_options(walk PRIVATE -static)
