# End-to-end tests of the whole install flow: they start the installer with
# the real flow, walk its pages through the driver, and check what the
# install leaves in the prefix. The fault tests also use a test copy of that
# installer with a fault seam in its system-call wrappers.

# The installer with the fault seam: the same program, with system/os.cpp
# compiled once more into it under INSTALLER_FAULT_SEAM. Its objects come
# before the libraries on the link line, so the libraries' own os.cpp is
# never linked in. Built for the tests only; the shipped executables have no
# trace of the seam (checked by FlowSeamIsNotShipped below).
add_executable(installer_faults WIN32
    ${CMAKE_SOURCE_DIR}/program/main.cpp
    ${CMAKE_SOURCE_DIR}/program/install_script.cpp
    ${CMAKE_SOURCE_DIR}/system/os.cpp
    ${CMAKE_SOURCE_DIR}/system/os_fault_seam.cpp
    ${INSTALLER_RC})
add_dependencies(installer_faults installer_resources)
set_source_files_properties(${INSTALLER_RC} PROPERTIES OBJECT_DEPENDS "${INSTALLER_RC_DEPENDS}")
target_compile_definitions(installer_faults PRIVATE INSTALLER_FAULT_SEAM)
target_include_directories(installer_faults PRIVATE ${INSTALLER_RC_INCLUDE} ${CMAKE_SOURCE_DIR}/resources)
target_compile_options(installer_faults PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PRODUCT_COMPILE_OPTIONS}>)
target_link_options(installer_faults PRIVATE ${PRODUCT_LINK_OPTIONS})
target_link_libraries(installer_faults PRIVATE product_entry installer_pages installer_actions installer_package installer_base
    installer_system)

add_library(e2e_install_flow STATIC e2e/install_flow.cpp)
# The programs and the archive as the helpers find them (turned into Wine's
# Z: form there).
target_compile_definitions(e2e_install_flow PRIVATE
    INSTALLER_FLOW_UNIX_PATH="$<TARGET_FILE:installer>"
    INSTALLER_FAULTS_UNIX_PATH="$<TARGET_FILE:installer_faults>"
    PACKAGE_ZIP_UNIX_PATH="${PACKAGE_ZIP}")
target_include_directories(e2e_install_flow PRIVATE ${ZLIB_INCLUDE})
target_link_libraries(e2e_install_flow PUBLIC e2e_driver GTest::gtest advapi32 shell32 ${ZLIB_STATIC})
add_dependencies(e2e_install_flow installer installer_faults)

add_wine_test(install_flow_test
    SOURCES e2e/install_flow_test.cpp
    LIBRARIES e2e_install_flow)
# The flows again at a display scale of 150% (tools/wine-run's WINE_DPI).
gtest_discover_tests(install_flow_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_SUFFIX "@144dpi" TEST_FILTER "FlowTest.*"
    PROPERTIES TIMEOUT 120 ENVIRONMENT WINE_DPI=144)
# The flows again for a British user: English, as for every language the
# programs do not carry. Wine takes the user's language from LC_ALL, which
# wins over LANG (one variable: the discovered tests get one ENVIRONMENT
# entry).
gtest_discover_tests(install_flow_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_SUFFIX "@en_GB" TEST_FILTER "FlowTest.FirstRun*:FlowTest.*Refused*"
    PROPERTIES TIMEOUT 120 ENVIRONMENT LC_ALL=en_GB.UTF-8)
# Both programs for an Italian user: every page, box and message in Italian,
# compared with the build's compiled Italian texts.
add_executable(italian_test e2e/italian_test.cpp)
target_link_libraries(italian_test PRIVATE e2e_install_flow wine_test_main)
target_link_options(italian_test PRIVATE -static)
target_compile_definitions(italian_test PRIVATE
    INSTALLER_IT_TEXTS_UNIX_PATH="${TEXTS_DIR}/installer.it.bin"
    UNINSTALLER_IT_TEXTS_UNIX_PATH="${TEXTS_DIR}/uninstaller.it.bin")
add_dependencies(italian_test installer_texts uninstaller_texts)
gtest_discover_tests(italian_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120 ENVIRONMENT LC_ALL=it_IT.UTF-8)
add_wine_test(action_fault_test
    SOURCES e2e/action_fault_test.cpp
    LIBRARIES e2e_install_flow)

# The seam's variable must appear in the test copy and in no shipped program.
add_test(NAME FlowSeamIsNotShipped
    COMMAND ${CMAKE_COMMAND}
        -DSHIPPED=$<TARGET_FILE:installer>
        -DSEAMED=$<TARGET_FILE:installer_faults>
        -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check_no_fault_seam.cmake)

# The uninstaller: installed by the real installer, then started by the
# stored uninstall command.
add_wine_test(uninstall_test
    SOURCES e2e/uninstall_test.cpp
    LIBRARIES e2e_install_flow)
# Its question and results for a British user: English, as today.
gtest_discover_tests(uninstall_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    TEST_SUFFIX "@en_GB" TEST_FILTER "UninstallTest.RemovesEverything*:UninstallTest.FilesDeletedByHand*:UninstallTest.SecondRun*"
    PROPERTIES TIMEOUT 120 ENVIRONMENT LC_ALL=en_GB.UTF-8)

# The uninstaller with the fault seam's wait (INSTALLER_FAULT_WAIT), which
# stops it between writing its temporary copy and starting it. Built for the
# tests only, like installer_faults.
add_executable(uninstaller_faults WIN32 ${UNINSTALLER_SOURCES} ${CMAKE_SOURCE_DIR}/system/os_fault_seam.cpp
    ${CMAKE_SOURCE_DIR}/resources/uninstaller_texts.rc)
add_dependencies(uninstaller_faults uninstaller_texts)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/uninstaller_texts.rc PROPERTIES OBJECT_DEPENDS
    "${UNINSTALLER_TEXTS}")
target_compile_definitions(uninstaller_faults PRIVATE INSTALLER_FAULT_SEAM)
target_compile_options(uninstaller_faults PRIVATE ${PRODUCT_COMPILE_OPTIONS} ${PRODUCT_PROBED_STACK_OPTIONS})
target_link_options(uninstaller_faults PRIVATE ${PRODUCT_LINK_OPTIONS})
target_link_libraries(uninstaller_faults PRIVATE product_entry)

# The descriptor of the uninstaller's private temporary folder, read back
# entry by entry.
add_wine_test(private_folder_test
    SOURCES private_folder_test.cpp ${CMAKE_SOURCE_DIR}/payload/private_folder.cpp
    LIBRARIES advapi32)

# The removal's safety: its temporary copy, the removing step's check, files
# that are read-only or in use, and an install directory on another volume.
add_wine_test(uninstall_safety_test
    SOURCES e2e/uninstall_safety_test.cpp
    LIBRARIES e2e_install_flow)
target_compile_definitions(uninstall_safety_test PRIVATE
    UNINSTALLER_FAULTS_UNIX_PATH="$<TARGET_FILE:uninstaller_faults>")
add_dependencies(uninstall_safety_test uninstaller_faults)
add_test(NAME UninstallerSeamIsNotShipped
    COMMAND ${CMAKE_COMMAND}
        -DSHIPPED=$<TARGET_FILE:uninstaller>
        -DSEAMED=$<TARGET_FILE:uninstaller_faults>
        -P ${CMAKE_CURRENT_SOURCE_DIR}/e2e/check_no_fault_seam.cmake)

# Unattended install and removal: the command line, the exit codes, one run
# at a time, the run log and the program-list entry.
# The install directory at the door: its canonical form, what is refused,
# files not ours and a second directory.
add_wine_test(directory_door_test
    SOURCES e2e/directory_door_test.cpp
    LIBRARIES e2e_install_flow)

add_wine_test(unattended_test
    SOURCES e2e/unattended_test.cpp
    LIBRARIES e2e_install_flow)

# The transaction: the installer killed at each step, a file in use during
# the rollback.
add_wine_test(transaction_test
    SOURCES e2e/transaction_test.cpp
    LIBRARIES e2e_install_flow)

# Links and open folders that a standard user could leave where the elevated
# installer works.
add_wine_test(planted_name_test
    SOURCES e2e/planted_name_test.cpp
    LIBRARIES e2e_install_flow)

# The journal on disk: a silent install stopped at each step, first and over
# an earlier install, then the product removed by its own uninstaller or
# restored by the next install.
add_wine_test(stopped_run_test
    SOURCES e2e/stopped_run_test.cpp
    LIBRARIES e2e_install_flow)

# Install directories in any script, a temporary folder of such letters, and
# a record of the Western code page from a build before UTF-8.
add_wine_test(any_script_test
    SOURCES e2e/any_script_test.cpp e2e/any_script_test.rc
    LIBRARIES e2e_install_flow installer_chooser)
set_source_files_properties(e2e/any_script_test.rc PROPERTIES OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/e2e/any_script_test.manifest)

# Both programs on a system that ignores the UTF-8 code page: copies of
# them without the manifest's setting.
add_wine_test(legacy_code_page_test
    SOURCES e2e/legacy_code_page_test.cpp
    LIBRARIES e2e_install_flow)
