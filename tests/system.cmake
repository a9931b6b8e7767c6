add_wine_test(status_test
    SOURCES status_test.cpp
    LIBRARIES installer_system)
add_wine_test(folder_security_test
    SOURCES folder_security_test.cpp
    LIBRARIES installer_system)
