# Every tool's .exe carries the one application manifest (cmake/windows/tools.manifest)
# and version information, configured for the tool from cmake/windows/tool.rc.in.
enable_language(RC)

set(TOOLS_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/windows/tools.manifest)
set(tools_resource_template ${CMAKE_CURRENT_LIST_DIR}/windows/tool.rc.in)
# The maker as every banner names it; the product as the README names it.
set(TOOLS_MAKER "Ketterl")
set(TOOLS_PRODUCT "Quorvane file tools")
# The holder of the licence (LICENSE).
set(TOOLS_COPYRIGHT "Copyright (c) 2026 the Quorvane file tools authors")
# The four numbers of the binary version: 0.9 is 0,9,0,0.
set(TOOLS_VERSION_WORDS ${PROJECT_VERSION_MAJOR})
foreach(part MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    string(APPEND TOOLS_VERSION_WORDS ",0")
  else()
    string(APPEND TOOLS_VERSION_WORDS ",${PROJECT_VERSION_${part}}")
  endif()
endforeach()

# add_windows_resource(<tool target> <what it does, for Explorer's Properties>)
function(add_windows_resource target description)
  set(TOOL_NAME ${target})
  set(TOOL_DESCRIPTION "${description}")
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${tools_resource_template} ${resource} @ONLY)
  target_sources(${target} PRIVATE ${resource})
  set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${TOOLS_MANIFEST})
endfunction()
