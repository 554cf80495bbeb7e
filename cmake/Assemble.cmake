# Assembling 6502 sources with ca65/ld65 at build time.
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

# brisca_assemble(<source.s> <linker.cfg> <output> [DEBUG_INFO] [DEPENDS files...])
# DEBUG_INFO: ca65 keeps the symbols (-g) and ld65 writes them beside the
# output as <name>.dbg (--dbgfile).
function(brisca_assemble source config output)
  cmake_parse_arguments(ARG "DEBUG_INFO" "" "DEPENDS" ${ARGN})
  get_filename_component(name "${output}" NAME_WE)
  get_filename_component(outDir "${output}" DIRECTORY)
  get_filename_component(sourceDir "${source}" DIRECTORY)
  set(object "${outDir}/${name}.o")
  set(debugFlag)
  set(debugLink)
  set(outputs "${output}")
  if(ARG_DEBUG_INFO)
    set(debugFlag -g)
    set(debugLink --dbgfile "${outDir}/${name}.dbg")
    list(APPEND outputs "${outDir}/${name}.dbg")
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outDir}"
    COMMAND ${CA65} ${debugFlag} -I "${sourceDir}" -o "${object}" "${source}"
    COMMAND ${LD65} -C "${config}" -o "${output}" ${debugLink} "${object}"
    DEPENDS "${source}" "${config}" ${ARG_DEPENDS}
    COMMENT "Assembling ${name}"
    VERBATIM)
endfunction()

# brisca_embed(<binary> <output.cpp> <symbol>)
function(brisca_embed binary output symbol)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${binary} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/bin2c.cmake
    DEPENDS "${binary}" ${PROJECT_SOURCE_DIR}/cmake/bin2c.cmake
    VERBATIM)
endfunction()
