# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the includes between the source folders run one way, down the layers common,
# pulse, desktop (what both windows share), the programs: no folder includes one above it, the
# two programs never include each other, and only windows include window code.
# A relative SOURCE would find no files and pass whatever the includes.
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
set(problems "")

# Fails every file under src/FOLDER (but not under src/EXCEPT, when given) that includes a
# header whose path matches PATTERN.
function(forbid folder pattern reason)
  cmake_parse_arguments(ARG "" "EXCEPT" "" ${ARGN})
  file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/src/${folder}/*.h
       ${SOURCE}/src/${folder}/*.cpp)
  if(NOT files)
    message(FATAL_ERROR "no sources under src/${folder}: the check would pass unseen")
  endif()
  foreach(file ${files})
    if(ARG_EXCEPT AND file MATCHES "^src/${ARG_EXCEPT}/")
      continue()
    endif()
    file(STRINGS ${SOURCE}/${file} lines REGEX "^#include \"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      if(header MATCHES "${pattern}")
        list(APPEND problems "${file} includes ${header}: ${reason}")
      endif()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(programs "tracker|notefinder|bank|cli")
forbid(tracker "^notefinder/" "the tracker does not depend on the note finder")
forbid(notefinder "^tracker/" "the note finder does not depend on the tracker")
forbid(common "^(pulse|desktop|${programs})/" "common lies below every other folder")
forbid(pulse "^(desktop|${programs})/" "the pulse library lies below the windows' parts and the programs")
forbid(desktop "^(${programs})/" "the windows' shared parts lie below both programs")
forbid(common "(^|/)ui/" "only windows include window code")
forbid(pulse "(^|/)ui/" "only windows include window code")
forbid(desktop "(^|/)ui/" "only windows include window code" EXCEPT desktop/ui)
forbid(tracker "(^|/)ui/" "only windows include window code" EXCEPT tracker/ui)
forbid(notefinder "(^|/)ui/" "only windows include window code" EXCEPT notefinder/ui)
forbid(bank "(^|/)ui/" "only windows include window code")
forbid(cli "(^|/)ui/" "only windows include window code")

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "${report}")
endif()
