# Writes a help2man include file with a COMMANDS section that holds the help
# of each command of tessaly-cli, as `tessaly-cli COMMAND --help` prints it, so
# the manual page says what the program says. Run by cmake/PackageFiles.cmake:
#
#   cmake -DCLI=<tessaly-cli> -DOUTPUT=<file> -P h2m-commands.cmake

execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CLI} --help failed")
endif()

# The commands are the lines "  NAME  description" under "Subcommands:".
string(REGEX MATCH "\nSubcommands:\n(.*)" after "${help}")
set(after "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n.*" "" listed "${after}")
string(REPLACE "\n" ";" listed "${listed}")
set(commands)
foreach(line IN LISTS listed)
  if(line MATCHES "^  ([a-z][a-z-]*) ")
    list(APPEND commands ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT commands)
  message(FATAL_ERROR "no commands found in the help of ${CLI}")
endif()

set(roff "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CLI} ${command} --help failed")
  endif()
  # As *roff text: a backslash is \e, a hyphen a minus sign, and a line that
  # starts with a dot or an apostrophe is no request.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(APPEND roff ".SS ${command}\n.nf\n${text}\n.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${roff}")
