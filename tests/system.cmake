add_wine_test(status_test
    SOURCES status_test.cpp
    LIBRARIES installer_system)

# The descriptor of the uninstaller's private temporary folder, read back
# entry by entry.
add_wine_test(private_folder_test
    SOURCES private_folder_test.cpp ${CMAKE_SOURCE_DIR}/payload/private_folder.cpp
    LIBRARIES advapi32)
