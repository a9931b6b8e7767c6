# Tests of the shipped programs as files: what their version resources say,
# what they import, the times in the payload archive, and a signed build.

# The version resources, read through version.dll (only this test program
# links it; check_imports keeps it out of the shipped ones).
add_wine_test(version_resource_test
    SOURCES version_resource_test.cpp
    LIBRARIES version)
target_compile_definitions(version_resource_test PRIVATE
    INSTALLER_UNIX_PATH="$<TARGET_FILE:installer>"
    UNINSTALLER_UNIX_PATH="$<TARGET_FILE:uninstaller>")
add_dependencies(version_resource_test installer uninstaller)

add_test(NAME shipped_imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
        -DPROGRAMS=$<TARGET_FILE:installer>$<SEMICOLON>$<TARGET_FILE:uninstaller>
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_imports.cmake)

# The size budget (tools/figures prints the same two sizes).
if(PACKAGE_ARCHIVE)
    set(installer_budget 0)
else()
    set(installer_budget 163840)
endif()
add_test(NAME shipped_size
    COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:installer> -DPAYLOAD=${PACKAGE_ZIP}
        -DSTUB_BUDGET=74752 -DINSTALLER_BUDGET=${installer_budget}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/check_size.cmake)

add_test(NAME payload_time
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/payload_time_test.py
        ${CMAKE_SOURCE_DIR}/tools/make_payload.py ${PACKAGE_ZIP} ${SOURCE_DATE_EPOCH})
if(PACKAGE_ARCHIVE)
    # A ready archive keeps the times its maker gave it.
    set_tests_properties(payload_time PROPERTIES DISABLED TRUE)
endif()

# A second, signed build of the installer with a throw-away certificate (about
# a minute of compiling on two cores, hence the two processors it claims).
add_test(NAME signed_build
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/signed_build_test.py
        ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/signed-build ${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
        ${CMAKE_BINARY_DIR}/wine-run $<TARGET_FILE:walk> $<TARGET_FILE:installer>)
set_tests_properties(signed_build PROPERTIES TIMEOUT 900 PROCESSORS 2)
