# Each export form fed to the real tool that reads it; the tool must map the test points
# where Kestrane does. A tool that cannot run here makes its test skip (exit 77) with the
# reason in skip-reasons/TEST.txt for ./dev test's summary, or fails when CI is set.
add_executable(export_driver ${CMAKE_CURRENT_LIST_DIR}/export_driver.cpp)
target_link_libraries(export_driver PRIVATE kestrane_text)

set(KESTRANE_CONSUMERS numpy openscad blender threejs css gltf gltf-trs)
foreach(consumer IN LISTS KESTRANE_CONSUMERS)
  # Debian's python3 explicitly: it is the one with python3-numpy.
  add_test(NAME consumer_${consumer}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_consumers.py ${consumer}
                   $<TARGET_FILE:export_driver> ${CMAKE_BINARY_DIR}/skip-reasons)
  set_tests_properties(consumer_${consumer} PROPERTIES LABELS consumers SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()

# The other direction: each tool prints the test matrices in its own printed forms and
# Kestrane imports the printed text; the images of the points must agree within what the
# tool printed.
find_package(nlohmann_json 3.11 REQUIRED)
add_executable(import_driver ${CMAKE_CURRENT_LIST_DIR}/import_driver.cpp)
target_link_libraries(import_driver PRIVATE kestrane_text nlohmann_json::nlohmann_json)

set(KESTRANE_PRINTING_CONSUMERS numpy openscad blender threejs css gltf)
foreach(consumer IN LISTS KESTRANE_PRINTING_CONSUMERS)
  add_test(NAME consumer_printed_${consumer}
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_consumers.py printed-${consumer}
                   $<TARGET_FILE:export_driver> ${CMAKE_BINARY_DIR}/skip-reasons $<TARGET_FILE:import_driver>)
  set_tests_properties(consumer_printed_${consumer} PROPERTIES LABELS consumers SKIP_RETURN_CODE 77 TIMEOUT 180)
endforeach()

# Between axes: Blender's own glTF exporter (y up) writes objects whose matrix_world are the
# test matrices; kestrane-cli imports what Blender prints with --axes and exports it to glTF
# and three.js with --axes, and must give the node's matrix and GLTFLoader's matrixWorld.
add_test(NAME consumer_axes COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_consumers.py axes
                                    $<TARGET_FILE:export_driver> ${CMAKE_BINARY_DIR}/skip-reasons $<TARGET_FILE:kestrane-cli>)
set_tests_properties(consumer_axes PROPERTIES LABELS consumers SKIP_RETURN_CODE 77 TIMEOUT 180)

# The tween's middle against SciPy's polar decomposition and Slerp: kestrane-cli tween
# writes the text, kestrane-cli compose reads it at three clocks.
add_test(NAME consumer_tween COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_tween.py
                                     $<TARGET_FILE:kestrane-cli> ${CMAKE_BINARY_DIR}/skip-reasons)
set_tests_properties(consumer_tween PROPERTIES LABELS consumers SKIP_RETURN_CODE 77 TIMEOUT 180)
