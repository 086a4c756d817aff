find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets Test)

add_executable(widget_tests widget_main.cpp form1_test.cpp)
target_link_libraries(widget_tests PRIVATE kestrane_ui Qt6::Test GTest::gtest)
gtest_discover_tests(widget_tests PROPERTIES LABELS widget ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Drives the real program under its own Xvfb with real input events.
add_executable(e2e_test e2e/e2e_test.cpp)
target_link_libraries(e2e_test PRIVATE GTest::gtest_main)
target_compile_definitions(e2e_test PRIVATE KESTRANE_EXECUTABLE="$<TARGET_FILE:kestrane>"
                                            KESTRANE_SCREENSHOT="${CMAKE_BINARY_DIR}/e2e-window.png")
gtest_discover_tests(e2e_test PROPERTIES LABELS e2e RUN_SERIAL TRUE)
