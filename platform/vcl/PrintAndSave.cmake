# Files written as a whole or not at all (QSaveFile); needs QtCore only.
find_package(Qt6 REQUIRED COMPONENTS Core Gui PrintSupport)
add_library(vcl_savefile STATIC ${CMAKE_CURRENT_LIST_DIR}/SaveFile.cpp)
target_link_libraries(vcl_savefile PUBLIC vcl_core Qt6::Core)

# The printer layer over Qt's printer: TPrinter of Printer.h on the system's default printer.
add_library(vcl_printer STATIC ${CMAKE_CURRENT_LIST_DIR}/QtPrinter.cpp)
target_link_libraries(vcl_printer PUBLIC vcl_core Qt6::Gui Qt6::PrintSupport)
