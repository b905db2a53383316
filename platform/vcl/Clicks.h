// Command handlers connected to the clicks of actions and buttons.
#pragma once

#include <functional>

class QAbstractButton;
class QAction;

namespace vcl {

// Connects a click to a command handler; an error the handler raises goes to the default
// error display.
void onClick(QAction& action, std::function<void()> handler);
void onClick(QAbstractButton& button, std::function<void()> handler);

} // namespace vcl
