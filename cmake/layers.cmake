# One static library per folder under src/ ("layer"), each linking only the
# layers it builds on. quorvel_layer() records the declared graph;
# quorvel_layer_check() adds a build step (cmake/check_layers.cmake) that fails
# when the graph has a cycle or a source includes a header of a layer it does
# not build on, so an include cycle between folders cannot creep back in.

# quorvel_layer(<folder> SOURCES <files...> [LAYERS <folders...>] [LIBRARIES <targets...>])
# makes quorvel_<folder> (a "/" in the folder becomes "_").
function(quorvel_layer folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LAYERS;LIBRARIES" ${ARGN})
  string(REPLACE "/" "_" target "quorvel_${folder}")
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${QUORVEL_WARNINGS})
  set(layer_targets "")
  foreach(layer IN LISTS ARG_LAYERS)
    string(REPLACE "/" "_" layer_target "quorvel_${layer}")
    list(APPEND layer_targets ${layer_target})
  endforeach()
  target_link_libraries(${target} PUBLIC ${layer_targets} ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_LAYERS "${folder}")
  set_property(GLOBAL PROPERTY "QUORVEL_LAYER_DEPENDS_${folder}" "${ARG_LAYERS}")
endfunction()

function(quorvel_layer_check)
  get_property(layers GLOBAL PROPERTY QUORVEL_LAYERS)
  set(graph "")
  foreach(layer IN LISTS layers)
    get_property(depends GLOBAL PROPERTY "QUORVEL_LAYER_DEPENDS_${layer}")
    string(REPLACE ";" "," depends "${depends}")
    string(APPEND graph "${layer}:${depends}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${graph}")
  add_custom_target(quorvel_layer_check ALL
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${PROJECT_BINARY_DIR}/layers.txt -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layers of src/"
    VERBATIM)
endfunction()
