# kvr_generate_dictionary(<out-var> NAMESPACE ns OUTDIR dir [MODULES modules.txt] DICTS a.dict ...)
# Runs the dictionary generator at build time. <out-var> receives the
# generated sources; the generated headers lie in OUTDIR.
function(kvr_generate_dictionary out)
  cmake_parse_arguments(G "" "NAMESPACE;OUTDIR;MODULES" "DICTS" ${ARGN})
  set(sources)
  if(G_MODULES)
    file(STRINGS ${G_MODULES} lines REGEX "^module[ \t]+[0-9]+")
    set(nums)
    foreach(l IN LISTS lines)
      string(REGEX REPLACE "^module[ \t]+0*([0-9]+).*" "\\1" n "${l}")
      list(APPEND nums ${n})
    endforeach()
    list(REMOVE_DUPLICATES nums)
    set(modarg --modules ${G_MODULES})
  else()
    list(LENGTH G_DICTS ndicts)
    set(nums 1)
    set(modarg)
  endif()
  foreach(n IN LISTS nums)
    if(n LESS 10)
      list(APPEND sources ${G_OUTDIR}/module_0${n}.cpp)
    else()
      list(APPEND sources ${G_OUTDIR}/module_${n}.cpp)
    endif()
  endforeach()
  list(APPEND sources ${G_OUTDIR}/dictionary.cpp)
  add_custom_command(
    OUTPUT ${sources}
    COMMAND dictgen --out ${G_OUTDIR} --namespace ${G_NAMESPACE} ${modarg} ${G_DICTS}
    DEPENDS dictgen ${G_DICTS} ${G_MODULES}
    COMMENT "Generating the data dictionary in ${G_OUTDIR}"
    VERBATIM)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
