# Run by CPack on the staged package, after the install has stripped the game
# of its symbols: removes the compiler's notes, as Debian's own packages do.
file(GLOB_RECURSE games "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/*")
foreach(game IN LISTS games)
  execute_process(COMMAND "${CPACK_STRIP_PROGRAM}" --remove-section=.comment --remove-section=.note "${game}"
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
