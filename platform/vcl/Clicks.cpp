// Command handlers on clicks, guarded by the default error display.
#include "platform/vcl/Clicks.h"

#include "platform/vcl/ExceptionHandler.h"

#include <QAbstractButton>
#include <QAction>

namespace vcl {

void onClick(QAction& action, std::function<void()> handler) {
    QObject::connect(&action, &QAction::triggered, &action,
                     [handler = std::move(handler)] { runGuarded(handler); });
}

void onClick(QAbstractButton& button, std::function<void()> handler) {
    QObject::connect(&button, &QAbstractButton::clicked, &button,
                     [handler = std::move(handler)] { runGuarded(handler); });
}

} // namespace vcl
