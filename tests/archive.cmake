# Opening the payload archive from a module's PACKAGE resource. The test
# program carries the installer's own payload archive as that resource.
configure_file(package_resource_test.rc.in ${CMAKE_CURRENT_BINARY_DIR}/package_resource_test.rc @ONLY)
add_wine_test(package_resource_test
    SOURCES package_resource_test.cpp archive_walk.cpp ${CMAKE_CURRENT_BINARY_DIR}/package_resource_test.rc
    LIBRARIES installer_package)
add_dependencies(package_resource_test installer_resources)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/package_resource_test.rc
    PROPERTIES OBJECT_DEPENDS "${PACKAGE_ZIP};${PACKAGE_CHECK}")
target_compile_definitions(package_resource_test PRIVATE PACKAGE_ZIP_PATH="Z:${PACKAGE_ZIP}")
if(NOT PACKAGE_ARCHIVE)
    # The licence text packed from payload/, to compare the view with.
    target_compile_definitions(package_resource_test PRIVATE LICENCE_PATH="Z:${CMAKE_SOURCE_DIR}/payload/licence.txt")
endif()

# The start-up check of the archive: the installer's package.zip changed
# here byte by byte, this program's own resources (the same .rc as above),
# and copies of the installer with another check record.
add_wine_test(package_check_test
    SOURCES package_check_test.cpp archive_walk.cpp ${CMAKE_CURRENT_BINARY_DIR}/package_resource_test.rc
    LIBRARIES installer_package)
add_dependencies(package_check_test installer_resources installer)
target_compile_definitions(package_check_test PRIVATE
    PACKAGE_ZIP_PATH="Z:${PACKAGE_ZIP}" INSTALLER_PATH="Z:$<TARGET_FILE:installer>")

# The benchmark of the start-up check (tools/bench-package-check): built
# with the product's flags, never run by ctest. It carries the installer's
# package and check record as its own resources.
add_executable(package_check_bench package_check_bench.cpp ${CMAKE_CURRENT_BINARY_DIR}/package_resource_test.rc)
add_dependencies(package_check_bench installer_resources)
target_compile_options(package_check_bench PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${PRODUCT_COMPILE_OPTIONS}>)
# A 1 GiB view needs more than the 2 GiB address space leaves in one piece.
target_link_options(package_check_bench PRIVATE ${PRODUCT_LINK_OPTIONS} -Wl,--large-address-aware)
target_link_libraries(package_check_bench PRIVATE installer_package installer_system)
