# End-to-end tests of the licence page and the directory page in the real
# installer, worked through the driver of e2e.cmake.

add_wine_test(licence_directory_test
    SOURCES e2e/licence_directory_test.cpp
    LIBRARIES e2e_driver shell32)
# The installer as the tests start it, and the licence it must show, both as
# Linux paths (the tests turn them into Wine's Z: form).
target_compile_definitions(licence_directory_test PRIVATE
    INSTALLER_FLOW_UNIX_PATH="$<TARGET_FILE:installer>"
    INSTALLER_FAULTS_UNIX_PATH="$<TARGET_FILE:installer_faults>"
    LICENCE_UNIX_PATH="${CMAKE_SOURCE_DIR}/payload/licence.txt")
add_dependencies(licence_directory_test installer installer_faults)

# The directory chooser opened from the directory page.
add_wine_test(chooser_test
    SOURCES e2e/chooser_test.cpp
    LIBRARIES e2e_driver installer_chooser)
# Again at a display scale of 150% (tools/wine-run's WINE_DPI).
gtest_discover_tests(chooser_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_SUFFIX "@144dpi" PROPERTIES TIMEOUT 120 ENVIRONMENT WINE_DPI=144)
add_dependencies(chooser_test installer)

# The chooser as a screen reader and the keyboard meet it.
add_wine_test(chooser_access_test
    SOURCES e2e/chooser_access_test.cpp
    LIBRARIES e2e_driver installer_chooser oleacc oleaut32 ole32)
add_dependencies(chooser_access_test installer)
