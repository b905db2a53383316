# The Qt side of our component layer, included by this folder's CMakeLists.txt.

# The timer and the hook of the default error display: QtCore only, so that the MIDI
# components can own a timer without linking any window code.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(vcl_timer STATIC
    ExceptionHandler.cpp
    Timer.cpp
)
target_link_libraries(vcl_timer PUBLIC vcl_core Qt6::Core)

# Application object, message boxes and dialogs behind the modal seam, grid view, status bar.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(vcl_qt STATIC
    Application.cpp
    Dialogs.cpp
    ImageList.cpp
    ModalUi.cpp
    StatusBar.cpp
    StringGridView.cpp
)
target_link_libraries(vcl_qt PUBLIC vcl_core vcl_timer Qt6::Widgets)
