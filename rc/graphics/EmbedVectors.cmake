# Writes every vector/*.svg as a C++ string constant named <file>_svg, and the
# application emblem (content/orvex-uvr.svg) as orvex_emblem_svg.
# Called with -DSOURCE_DIR=<rc/graphics> -DEMBLEM=<svg> -DOUTPUT=<header>.
file(GLOB pictures "${SOURCE_DIR}/vector/*.svg")
list(SORT pictures)
list(APPEND pictures "${EMBLEM}")
set(text "// Generated from rc/graphics/vector/*.svg and the application emblem; do not edit.\n#pragma once\n\n")
foreach(picture IN LISTS pictures)
  get_filename_component(name "${picture}" NAME_WE)
  if(picture STREQUAL EMBLEM)
    set(name "orvex_emblem")
  endif()
  file(READ "${picture}" svg)
  string(APPEND text "inline constexpr char ${name}_svg[] = R\"svg(${svg})svg\";\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
