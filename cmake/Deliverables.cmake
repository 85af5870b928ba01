# The deliverables: programs and libraries, and which links against which.
# kvr01 (the data library) is defined in data/.
#
# Each library's start and stop routines (kvr::lib::kvrNN(), see
# platform/core/library.h) are generated here from its arrows: the libraries
# it imports, in the order its start calls theirs. A library's own code adds
# its routines to that object; its sources are added by its folder.
set(KVR_LIBRARY_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/library.cpp.in)
function(kvr_library name)
  string(TOUPPER ${name} KVR_NAME)
  set(KVR_FN ${name})
  set(imports "")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^kvr[0-9][0-9]$")
      list(APPEND imports "&${dep}()")
    endif()
  endforeach()
  list(JOIN imports ", " KVR_IMPORTS)
  # Written only when its text changes, so that a new configure rebuilds nothing.
  set(unit ${PROJECT_BINARY_DIR}/libraries/${name}.cpp)
  configure_file(${KVR_LIBRARY_TEMPLATE} ${unit} @ONLY)
  add_library(${name} SHARED ${unit})
  target_link_libraries(${name} PUBLIC ${ARGN} kvrcore)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# The imports of each library, in the order its start calls theirs.
kvr_library(kvr02 kvr01)                              # common calculations, selection lists
kvr_library(kvr03 kvr01 kvr02)                        # calculated fields
kvr_library(kvr11 kvr02 kvr01 kvrreport)              # report library
kvr_library(kvr12 kvr11 kvr02 kvr01)                  # herd analyses and statistics
kvr_library(kvr16 kvr02 kvr03 kvr01)                  # user-defined reports
kvr_library(kvr18 kvr01 kvr02 kvr11)                  # milking-system request files and imports
kvr_library(kvr21 kvr11 kvr02 kvr01)                  # code tables and dictionaries
kvr_library(kvr31 kvr02 kvr01 kvr11)                  # parameters and reference tables
kvr_library(kvr32 kvr02 kvr01 kvr11)                  # herd/breed parameters, groups, monthly records
kvr_library(kvr41 kvr11 kvr02 kvr01 kvr16)            # per-animal records
kvr_library(kvr42 kvr12 kvr11 kvr02 kvr01 kvr18 kvr41) # weigh lists, batch captures, exchanges
kvr_library(kvr43 kvr01 kvr02 kvr11)                  # embryos
kvr_library(kvr44 kvr01 kvr02 kvr11)                  # feed requirements and costs
kvr_library(kvr51 kvr11 kvr02 kvr01 kvr42)            # handhelds, stick readers, scales
kvr_library(kvr52 kvr42 kvr11 kvr02 kvr01 kvr18 kvr51) # milking-system exchange
kvr_library(kvr53 kvr02 kvr01)                        # exports to outside parties

# The main program.
add_executable(kvr)
target_link_libraries(kvr PRIVATE kvr01 kvr02 kvr12 kvr16 kvr18 kvr21 kvr31 kvr32 kvr41 kvr42
  kvr43 kvr44 kvr51 kvr52 kvr53)

# The maintenance programs: backup and restore, table upgrade and the utility
# program. Each links the data library (the table definitions and the run's
# global data) and the common library; their shared start-up is the library
# kvrstartup (maintenance/startup/).
add_executable(kvr99)
target_link_libraries(kvr99 PRIVATE kvr01 kvr02)
add_executable(kvr00)
target_link_libraries(kvr00 PRIVATE kvr01 kvr02)
add_executable(kvru)
target_link_libraries(kvru PRIVATE kvr01 kvr02)
