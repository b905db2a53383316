# The printed listing and the proposed name of the text export join the note list library;
# both are free of Qt.
target_sources(notelist PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PrintedListing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFileName.cpp
)

# Saving the text export writes all or nothing through QSaveFile, so it needs QtCore and stays
# out of the Qt-free note list library.
add_library(notelist_save STATIC ${CMAKE_CURRENT_LIST_DIR}/SaveNoteList.cpp)
target_link_libraries(notelist_save PUBLIC notelist vcl_savefile)
