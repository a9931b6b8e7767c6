add_wine_test(status_test
    SOURCES status_test.cpp
    LIBRARIES installer_system)
