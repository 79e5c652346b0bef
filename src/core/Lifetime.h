#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tovaro {

// The life of an object, as deferred work sees it. The owner holds a Lifetime as a member (the
// last member, or ended explicitly in its destructor, so it expires before anything the work
// uses); `guard(fn)` wraps `fn` so that it runs only while the owner lives. A guarded call after
// the owner is gone does nothing and, when `fn` returns a value, returns a value-initialised one.
//
// The check and the call are not atomic with the owner's destruction: guarded work runs on the
// thread that also destroys the owner (for the application's objects, the main queue).
class Lifetime {
public:
    Lifetime() = default;
    ~Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // Ends the life early: every guard made so far, and any made later, does nothing. For owners
    // whose other members must not be reached while they are being destroyed.
    void end() { token_.reset(); }
    bool isAlive() const { return token_ != nullptr; }

    template <typename Fn> auto guard(Fn fn) const
    {
        return [alive = std::weak_ptr<const char>(token_), fn = std::move(fn)](auto&&... args) mutable {
            using Result = std::invoke_result_t<Fn&, decltype(args)...>;
            if (alive.expired()) {
                if constexpr (std::is_void_v<Result>)
                    return;
                else
                    return Result{};
            }
            return std::invoke(fn, std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>();
};

} // namespace tovaro
