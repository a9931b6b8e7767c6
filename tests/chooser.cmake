# The owner-drawn list and combo controllers of the directory chooser, on
# real controls painting into a memory bitmap.
add_wine_test(owner_drawn_test
    SOURCES owner_drawn_test.cpp
    LIBRARIES installer_chooser comctl32 gdi32)
# Its painting again at display scales of 150% and 200%, each in a prefix of
# that DPI (tools/wine-run's WINE_DPI); the names end in @144dpi, @192dpi.
foreach(dpi 144 192)
    gtest_discover_tests(owner_drawn_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        TEST_SUFFIX "@${dpi}dpi"
        TEST_FILTER "OwnerDrawn/OwnerDrawnPaintTest.*:OwnerDrawnTest.ListCheckBox*:OwnerDrawnTest.FocusRectangle*:OwnerDrawnTest.ComboSelectionField*:OwnerDrawnTest.AttachSetsTheItemHeights"
        PROPERTIES TIMEOUT 120 ENVIRONMENT WINE_DPI=${dpi})
endforeach()

# The chooser itself in the test's process: what each fill leaves the list
# box in. It carries the installer's resources for the chooser's template.
add_wine_test(chooser_window_test
    SOURCES chooser_window_test.cpp ${INSTALLER_RC}
    LIBRARIES installer_chooser shell32)
add_dependencies(chooser_window_test installer_resources)
target_include_directories(chooser_window_test PRIVATE ${INSTALLER_RC_INCLUDE} ${CMAKE_SOURCE_DIR}/resources)

# The chooser benchmark (tools/bench-chooser): built, never run by ctest. It
# carries the installer's resources for the chooser's template.
add_executable(chooser_bench chooser_bench.cpp ${INSTALLER_RC})
add_dependencies(chooser_bench installer_resources)
set_source_files_properties(${INSTALLER_RC} PROPERTIES OBJECT_DEPENDS "${INSTALLER_RC_DEPENDS}")
target_include_directories(chooser_bench PRIVATE ${INSTALLER_RC_INCLUDE} ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(chooser_bench PRIVATE installer_chooser shell32)
target_compile_options(chooser_bench PRIVATE -O2)
target_link_options(chooser_bench PRIVATE -static)
