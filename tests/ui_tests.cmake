add_executable(widget_tests widget_main.cpp form1_test.cpp commands_menu_test.cpp paste_from_test.cpp axes_menu_test.cpp
                            preview_test.cpp lazy_icon_test.cpp grid_cell_test.cpp tool_window_placement_test.cpp
                            statements_dialog_test.cpp window_memory_test.cpp dialog_captions_test.cpp
                            history_window_test.cpp tool_window_keys_test.cpp entry_tooltip_test.cpp)
target_link_libraries(widget_tests PRIVATE kestrane_ui Qt6::Test GTest::gtest)
# A test that skips leaves its reason where ./dev test's summary looks for it.
target_compile_definitions(widget_tests PRIVATE KESTRANE_SKIP_REASONS="${CMAKE_BINARY_DIR}/skip-reasons")
gtest_discover_tests(widget_tests PROPERTIES LABELS widget ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Drives the real program under its own Xvfb with real input events.
add_executable(e2e_test e2e/e2e_test.cpp e2e/tool_windows_test.cpp)
target_link_libraries(e2e_test PRIVATE kestrane_text GTest::gtest_main)
target_compile_definitions(e2e_test PRIVATE KESTRANE_EXECUTABLE="$<TARGET_FILE:kestrane>"
                                            KESTRANE_SCREENSHOT="${CMAKE_BINARY_DIR}/e2e-window.png")
gtest_discover_tests(e2e_test PROPERTIES LABELS e2e RUN_SERIAL TRUE)

# What a screen reader hears, through AT-SPI on a bus of its own under its own Xvfb.
add_test(NAME accessibility COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/accessibility/check_accessibility.py
                                    $<TARGET_FILE:kestrane>)
set_tests_properties(accessibility PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180)

# The same widgets at a scale factor of 2.
add_executable(hidpi_tests widget_main.cpp hidpi_test.cpp)
target_link_libraries(hidpi_tests PRIVATE kestrane_ui Qt6::Test GTest::gtest)
target_compile_definitions(hidpi_tests PRIVATE KESTRANE_SCALE_FACTOR="2")
gtest_discover_tests(hidpi_tests PROPERTIES LABELS widget ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")

# Installation and the Debian package.
add_test(NAME desktop_install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/check_install.sh ${CMAKE_BINARY_DIR})
add_test(NAME desktop_package COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/check_package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(desktop_install desktop_package PROPERTIES LABELS desktop RUN_SERIAL TRUE)

# The command line, and Wayland with and without a compositor.
add_test(NAME desktop_command_line COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/check_command_line.sh
                                           $<TARGET_FILE:kestrane> ${PROJECT_VERSION})
add_test(NAME desktop_wayland_no_compositor COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/check_wayland.sh
                                                    $<TARGET_FILE:kestrane> no-compositor)
add_test(NAME desktop_wayland_weston COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/desktop/check_wayland.sh
                                             $<TARGET_FILE:kestrane> weston)
set_tests_properties(desktop_command_line desktop_wayland_no_compositor desktop_wayland_weston PROPERTIES LABELS desktop)
set_tests_properties(desktop_wayland_weston PROPERTIES SKIP_RETURN_CODE 77)
