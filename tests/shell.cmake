add_wine_test(default_directory_test
    SOURCES default_directory_test.cpp
    LIBRARIES installer_pages)
