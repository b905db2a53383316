// Hidden utility windows as QObjects; posted messages as Qt events.
#include "platform/winapi/Window.h"

#include "platform/vcl/ExceptionHandler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace winapi {

namespace {

const QEvent::Type messageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(messageEventType), message_(message), wParam_(wParam), lParam_(lParam) {}

    TMessage toMessage() const { return TMessage{message_, wParam_, lParam_, 0}; }

private:
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

// Counts a method running for as long as this lives.
class DispatchCount {
public:
    explicit DispatchCount(int& count) : count_(count) { ++count_; }
    ~DispatchCount() { --count_; }
    DispatchCount(const DispatchCount&) = delete;
    DispatchCount& operator=(const DispatchCount&) = delete;

private:
    int& count_;
};

// The hidden window: a QObject living on the creating thread, so that Qt delivers the
// events posted to it there, one after another in posting order.
class UtilityWindow : public QObject {
public:
    explicit UtilityWindow(TWndMethod method) : method_(std::move(method)) {}

    bool event(QEvent* event) override {
        if (event->type() != messageEventType) {
            return QObject::event(event);
        }
        if (closed_) {
            return true;
        }
        TMessage message = static_cast<MessageEvent*>(event)->toMessage();
        const DispatchCount counting(dispatching_);
        // As for every handler the message loop runs: an error goes to the default error
        // display, and the loop goes on.
        vcl::runGuarded([this, &message] { method_(message); });
        return true;
    }

    // Delivers nothing more. A window whose method is running (the method destroyed its own
    // window) is deleted once control is back in the event loop, not under the method's feet.
    void close() {
        closed_ = true;
        QCoreApplication::removePostedEvents(this, messageEventType);
        if (dispatching_ > 0) {
            deleteLater();
        } else {
            delete this;
        }
    }

private:
    TWndMethod method_;
    int dispatching_ = 0;
    bool closed_ = false;
};

// Handles are serial numbers, never reused, so a stale handle finds no window.
struct WindowRegistry {
    std::mutex mutex;
    std::uintptr_t lastId = 0;
    std::unordered_map<std::uintptr_t, UtilityWindow*> windows;
};

WindowRegistry& registry() {
    static WindowRegistry instance;
    return instance;
}

std::uintptr_t idOf(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

} // namespace

HWND AllocateHWnd(TWndMethod method) {
    auto window = std::make_unique<UtilityWindow>(std::move(method));
    auto& windows = registry();
    std::lock_guard lock(windows.mutex);
    const std::uintptr_t id = ++windows.lastId;
    windows.windows.emplace(id, window.release());
    return reinterpret_cast<HWND>(id);
}

void DeallocateHWnd(HWND window) {
    UtilityWindow* found = nullptr;
    {
        auto& windows = registry();
        std::lock_guard lock(windows.mutex);
        const auto it = windows.windows.find(idOf(window));
        if (it == windows.windows.end()) {
            return;
        }
        found = it->second;
        windows.windows.erase(it);
    }
    // Once out of the registry no post can reach it.
    found->close();
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& windows = registry();
    // Posting under the lock keeps DeallocateHWnd from deleting the receiver meanwhile.
    std::lock_guard lock(windows.mutex);
    const auto it = windows.windows.find(idOf(window));
    if (it == windows.windows.end()) {
        return FALSE;
    }
    QCoreApplication::postEvent(it->second, new MessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

} // namespace winapi
