# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the includes between the source folders run one way: the two programs never
# include each other, the lower libraries (common, pulse) include neither program, common
# includes nothing above it, and only windows include window code.
set(problems "")

# Fails every file under src/FOLDER (but not under src/EXCEPT, when given) that includes a
# header whose path matches PATTERN.
function(forbid folder pattern reason)
  cmake_parse_arguments(ARG "" "EXCEPT" "" ${ARGN})
  file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/src/${folder}/*.h
       ${SOURCE}/src/${folder}/*.cpp)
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

forbid(tracker "^notefinder/" "the tracker does not depend on the note finder")
forbid(notefinder "^tracker/" "the note finder does not depend on the tracker")
forbid(pulse "^(tracker|notefinder|bank|cli)/" "the pulse library lies below both programs")
forbid(common "^(tracker|notefinder|bank|cli)/" "common lies below both programs")
forbid(common "^pulse/" "common lies below the pulse library" EXCEPT common/ui)
forbid(common "(^|/)ui/" "only windows include window code" EXCEPT common/ui)
forbid(pulse "(^|/)ui/" "only windows include window code")
forbid(tracker "(^|/)ui/" "only windows include window code" EXCEPT tracker/ui)
forbid(notefinder "(^|/)ui/" "only windows include window code" EXCEPT notefinder/ui)
forbid(bank "(^|/)ui/" "only windows include window code")
forbid(cli "(^|/)ui/" "only windows include window code")

if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "${report}")
endif()
