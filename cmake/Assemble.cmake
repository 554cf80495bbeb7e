# Assembling 6502 sources with ca65/ld65 at build time.
find_program(CA65 ca65 REQUIRED)
find_program(LD65 ld65 REQUIRED)

# brisca_assemble(<source.s> <linker.cfg> <output> [DEPENDS files...])
function(brisca_assemble source config output)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  get_filename_component(name "${output}" NAME_WE)
  get_filename_component(outDir "${output}" DIRECTORY)
  get_filename_component(sourceDir "${source}" DIRECTORY)
  set(object "${outDir}/${name}.o")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outDir}"
    COMMAND ${CA65} -I "${sourceDir}" -o "${object}" "${source}"
    COMMAND ${LD65} -C "${config}" -o "${output}" "${object}"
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
