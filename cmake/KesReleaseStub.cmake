# The setup program is what authors ship to their users, with their package
# appended: it is linked small and stripped, and carries no build path.

# Build paths stay out of every object: __FILE__ in the logged trace points
# names files from the top of the source tree.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()
# One section per function and object, so that the linker can leave out what
# the program never calls.
add_compile_options(-ffunction-sections -fdata-sections)

# Where the installation spends its time (reading the package, inflating,
# writing files) the code stays optimised for speed; the window layer, the
# drivers, the registry wrapper and the wizard are compiled for size.
set(KES_SIZE_OPTIMISED_LIBRARIES kes_user32 kes_comctl32 kes_gdi32 kes_shell32 kes_driver
    kes_driver_fltk kes_version kes_util kes_advapi32 kes_entry kes_setup kes_setup_resources)

# kes_release_stub(target): size-optimised libraries, unused sections
# dropped, relative relocations packed, and the symbols moved to
# TARGET.debug (found by debuggers through the link the program keeps).
function(kes_release_stub target)
  if(KES_SANITIZE)
    return()
  endif()
  foreach(library ${KES_SIZE_OPTIMISED_LIBRARIES})
    if(TARGET ${library})
      target_compile_options(${library} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
    endif()
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
  # The program's path spelt out: naming the target itself here would read as
  # the program depending on itself.
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_custom_command(
    TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${program}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${program}.debug ${program}
    VERBATIM)
endfunction()
