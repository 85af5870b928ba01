# The deliverables: programs and libraries, and which links against which.
# kvr01 (the data library) is defined in data/.

# A library's sources are added by its folder; one that has none yet is built
# from an empty unit so that the programs link the same way throughout.
set(KVR_EMPTY_UNIT ${PROJECT_BINARY_DIR}/empty.cpp)
file(WRITE ${KVR_EMPTY_UNIT} "")
function(kvr_library name)
  add_library(${name} SHARED ${KVR_EMPTY_UNIT})
  target_link_libraries(${name} PUBLIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

kvr_library(kvr02 kvr01)                              # common calculations, selection lists
kvr_library(kvr03 kvr01 kvr02)                        # calculated fields
kvr_library(kvr11 kvr01 kvr02 kvrreport)              # report library
kvr_library(kvr12 kvr01 kvr02 kvr11)                  # herd analyses and statistics
kvr_library(kvr16 kvr01 kvr02 kvr03)                  # user-defined reports
kvr_library(kvr18 kvr01 kvr02 kvr11)                  # milking-system request files and imports
kvr_library(kvr21 kvr01 kvr02 kvr11)                  # code tables and dictionaries
kvr_library(kvr31 kvr01 kvr02 kvr11)                  # parameters and reference tables
kvr_library(kvr32 kvr01 kvr02 kvr11)                  # herd/breed parameters, groups, monthly records
kvr_library(kvr41 kvr01 kvr02 kvr11 kvr16)            # per-animal records
kvr_library(kvr42 kvr01 kvr02 kvr11 kvr12 kvr18 kvr41) # weigh lists, batch captures, exchanges
kvr_library(kvr43 kvr01 kvr02 kvr11)                  # embryos
kvr_library(kvr44 kvr01 kvr02 kvr11)                  # feed requirements and costs
kvr_library(kvr51 kvr01 kvr02 kvr11 kvr42)            # handhelds, stick readers, scales
kvr_library(kvr52 kvr01 kvr02 kvr11 kvr18 kvr42 kvr51) # milking-system exchange
kvr_library(kvr53 kvr01 kvr02)                        # exports to outside parties

# The main program.
add_executable(kvr)
target_link_libraries(kvr PRIVATE kvr01 kvr02 kvr12 kvr16 kvr18 kvr21 kvr31 kvr32 kvr41 kvr42
  kvr43 kvr44 kvr51 kvr52 kvr53)

# The maintenance programs: backup and restore, table upgrade (both hold the
# table definitions themselves) and the utility program.
add_executable(kvr99 ${PROJECT_SOURCE_DIR}/data/lifecycle.cpp $<TARGET_OBJECTS:kvrdict>)
target_link_libraries(kvr99 PRIVATE kvrtable kvrcore)
target_include_directories(kvr99 PRIVATE ${PROJECT_SOURCE_DIR}/data/include ${PROJECT_BINARY_DIR}/data/gen)
add_dependencies(kvr99 kvrdict)
add_executable(kvr00 ${PROJECT_SOURCE_DIR}/data/lifecycle.cpp $<TARGET_OBJECTS:kvrdict>)
target_link_libraries(kvr00 PRIVATE kvrtable kvrcore)
target_include_directories(kvr00 PRIVATE ${PROJECT_SOURCE_DIR}/data/include ${PROJECT_BINARY_DIR}/data/gen)
add_dependencies(kvr00 kvrdict)
add_executable(kvru)
target_link_libraries(kvru PRIVATE kvru01)
