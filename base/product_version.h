// The product's name, maker, version and file names, as plain macros: the
// resource compiler reads them for the programs' version resources
// (resources/version.rc), and the product configuration (product.h) builds
// its texts from them.
#pragma once

#define PRODUCT_COMPANY "Orlenby"
#define PRODUCT_NAME "Quenlit"
#define PRODUCT_COPYRIGHT "Copyright (C) 2026 Orlenby"

#define PRODUCT_VERSION_MAJOR 1
#define PRODUCT_VERSION_MINOR 0
#define PRODUCT_VERSION_PATCH 0
#define PRODUCT_VERSION_TEXT \
    PRODUCT_VERSION_STRING(PRODUCT_VERSION_MAJOR) "." PRODUCT_VERSION_STRING(PRODUCT_VERSION_MINOR) "." \
        PRODUCT_VERSION_STRING(PRODUCT_VERSION_PATCH)
#define PRODUCT_VERSION_STRING(number) PRODUCT_VERSION_QUOTE(number)
#define PRODUCT_VERSION_QUOTE(number) #number

// What each program is, as its file properties say, in English and in
// Italian.
#define PRODUCT_INSTALLER_FILE "installer.exe"
#define PRODUCT_INSTALLER_DESCRIPTION "Install " PRODUCT_NAME
#define PRODUCT_INSTALLER_DESCRIPTION_IT "Installazione di " PRODUCT_NAME
#define PRODUCT_UNINSTALLER_FILE "Uninstall.exe"
#define PRODUCT_UNINSTALLER_DESCRIPTION "Uninstall " PRODUCT_NAME
#define PRODUCT_UNINSTALLER_DESCRIPTION_IT "Disinstallazione di " PRODUCT_NAME
