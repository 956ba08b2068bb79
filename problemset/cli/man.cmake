# Makes the man page problemset.1 from the command's own --help with help2man: the top help
# as help2man reads it, and every command's help as a section of its own, so that the page
# says what --help says and nothing else.
#   cmake -DPROBLEMSET=path -DHELP2MAN=path -DOUT=problemset.1 -P man.cmake

# One line of help as roff: a backslash and a minus are escaped, a leading dot is text.
function(roff_text line out)
    string(REPLACE "\\" "\\e" line "${line}")
    string(REPLACE "-" "\\-" line "${line}")
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

macro(roff_item name type what)
    roff_text("${name}" item_name)
    roff_text("${type}" item_type)
    roff_text("${what}" item_what)
    string(APPEND page ".TP\n\\fB${item_name}\\fR${item_type}\n${item_what}\n")
endmacro()

# The commands as the command itself lists them, one a line ("mutants merge" is two words).
execute_process(COMMAND ${PROBLEMSET} --commands OUTPUT_VARIABLE commands RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "problemset --commands ended with ${status}")
endif()
string(STRIP "${commands}" commands)
string(REPLACE "\n" ";" commands "${commands}")

set(page "[COMMANDS]\n")
foreach(command IN LISTS commands)
    separate_arguments(words UNIX_COMMAND "${command}")
    execute_process(COMMAND ${PROBLEMSET} ${words} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "problemset ${command} --help ended with ${status}")
    endif()
    # CMake lists are split at semicolons: hold the help's own apart while it is split in lines.
    string(REPLACE ";" "@semicolon@" help "${help}")
    string(REPLACE "\n" ";" lines "${help}")
    foreach(line IN LISTS lines)
        string(REPLACE "@semicolon@" ";" line "${line}")
        if(line MATCHES "^usage: (.*)$")
            roff_text("${CMAKE_MATCH_1}" usage)
            string(APPEND page ".SS \"${usage}\"\n")
        elseif(line MATCHES "^([A-Z][a-z ]*):$")
            string(APPEND page ".PP\n${CMAKE_MATCH_1}:\n")
        elseif(line MATCHES "^  ([^ ]+)(( [^ ]+)*)  +([^ ].*)$")
            # An option (its name bold, its value's type as it stands) or an exit status.
            roff_item("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_4}")
        elseif(line MATCHES "^  ([^ ]+)(( [^ ]+)*)$")
            roff_item("${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "")
        elseif(line MATCHES "^   +([^ ].*)$")
            roff_text("${CMAKE_MATCH_1}" more)
            string(APPEND page "${more}\n")
        elseif(NOT line STREQUAL "")
            roff_text("${line}" text)
            string(APPEND page "${text}\n")
        endif()
    endforeach()
endforeach()
string(APPEND page "
[FILES]
.TP
.B problems.yaml
lists the problems of the set; the command takes the nearest one at or above the working folder,
unless \\fB\\-\\-source\\fR names the set.
.TP
.B ../libexec/contest\\-tools/
beside the installed command's own folder: the programs it starts, with the sources they were built
from in \\fI.sources/\\fR (\\fB\\-\\-tools\\fR names another folder).
")
get_filename_component(include "${OUT}.include" ABSOLUTE)
file(WRITE "${include}" "${page}")
execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr
                        --name "build, check and judge the packages of a programming-contest problem set"
                        --include "${include}" --output "${OUT}" "${PROBLEMSET}"
                RESULT_VARIABLE status)
file(REMOVE "${include}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ended with ${status}")
endif()
