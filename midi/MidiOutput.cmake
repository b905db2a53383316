# The output device and its message buffers (library midiout): the user-interface side of the
# MIDI output, on the multimedia functions of platform/winmm and the windows of platform/winapi.
add_library(midiout STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Circbuf.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Delphmcb.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiOut.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Miditype.cpp
)
target_include_directories(midiout PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(midiout PUBLIC vcl_core winapi winmm)
