# Resource modules: compiled from a resource script by mfprc at build time.
#
# mfp_add_resource_module(TARGET name SCRIPT path OUTPUT filename)
#   Compiles SCRIPT (relative to the calling folder) into
#   ${CMAKE_BINARY_DIR}/bin/OUTPUT and adds a target `name` that builds it.
#   Files the script includes and the images it names are tracked through a
#   dependency file, so editing any of them rebuilds the module.
function(mfp_add_resource_module)
  cmake_parse_arguments(R "" "TARGET;SCRIPT;OUTPUT" "" ${ARGN})
  if(NOT R_TARGET OR NOT R_SCRIPT OR NOT R_OUTPUT)
    message(FATAL_ERROR "mfp_add_resource_module needs TARGET, SCRIPT and OUTPUT")
  endif()
  get_filename_component(script ${R_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${CMAKE_BINARY_DIR}/bin/${R_OUTPUT})
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}.d)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND mfprc -d ${depfile} -o ${output} ${script}
    MAIN_DEPENDENCY ${script}
    DEPENDS mfprc
    DEPFILE ${depfile}
    COMMENT "Compiling resource module ${R_OUTPUT}"
    VERBATIM)
  add_custom_target(${R_TARGET} ALL DEPENDS ${output})
endfunction()
