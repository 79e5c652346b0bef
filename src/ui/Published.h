#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovaro {

// Handle of one observation. Destroying or cancelling it stops further calls; it may outlive the
// property it observes. Move-only.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto slot = slot_.lock()) slot->active = false;
        slot_.reset();
    }
    bool active() const
    {
        auto slot = slot_.lock();
        return slot && slot->active;
    }

    struct Slot {
        bool active = true;
    };
    explicit Subscription(std::weak_ptr<Slot> slot)
        : slot_(std::move(slot))
    {
    }

private:
    std::weak_ptr<Slot> slot_;
};

// Several subscriptions owned together, e.g. everything one view observes.
class SubscriptionSet {
public:
    void add(Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
    void cancelAll() { subscriptions_.clear(); }
    std::size_t size() const { return subscriptions_.size(); }

private:
    std::vector<Subscription> subscriptions_;
};

// An observable value: observers hear about every write that changes it (compared with
// operator==) and about nothing else. Observers run synchronously, after the new value is
// stored, in the order they subscribed. An observer may read or write the property again and may
// subscribe or cancel during a notification; one added then is first called on the next change.
// Not thread-safe: the owner confines it to one thread (the view model: main queue only).
template <typename T> class Published {
public:
    using Observer = std::function<void(const T&)>;

    Published() = default;
    explicit Published(T initial)
        : value_(std::move(initial))
    {
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

    // Returns true when the value changed (and observers were told).
    bool set(T value)
    {
        if (value_ == value) return false;
        value_ = std::move(value);
        notify();
        return true;
    }

    // Edits a copy and stores it when it differs.
    template <typename Edit> bool modify(Edit&& edit)
    {
        T copy = value_;
        std::forward<Edit>(edit)(copy);
        return set(std::move(copy));
    }

    // Edits in place, for large values where a copy per write would cost; `edit` returns whether
    // it changed the value, and only then are observers told.
    template <typename Edit> bool mutate(Edit&& edit)
    {
        static_assert(std::is_invocable_r_v<bool, Edit, T&>, "mutate needs an edit that reports a change");
        if (!std::forward<Edit>(edit)(value_)) return false;
        notify();
        return true;
    }

    [[nodiscard]] Subscription observe(Observer observer)
    {
        prune();
        auto entry = std::make_shared<Entry>();
        entry->observer = std::move(observer);
        entries_.push_back(entry);
        return Subscription(std::shared_ptr<Subscription::Slot>(entry, &entry->slot));
    }

    std::size_t observerCount() const
    {
        std::size_t count = 0;
        for (const auto& entry : entries_) count += entry->slot.active ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        Subscription::Slot slot;
        Observer observer;
    };

    void notify()
    {
        // A snapshot: observers added meanwhile wait for the next change, cancelled ones are skipped.
        auto snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->slot.active && entry->observer) entry->observer(value_);
        }
        prune();
    }

    void prune()
    {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& entry) { return !entry->slot.active; });
    }

    T value_{};
    std::vector<std::shared_ptr<Entry>> entries_;
};

// A Published value that everyone may read and observe but only `Owner` may write, for state
// whose writes carry a rule of the owner (persisting it, keeping a bound).
template <typename T, typename Owner> class PublishedBy {
public:
    using Observer = typename Published<T>::Observer;

    PublishedBy() = default;
    explicit PublishedBy(T initial)
        : inner_(std::move(initial))
    {
    }

    const T& get() const { return inner_.get(); }
    const T* operator->() const { return &inner_.get(); }
    [[nodiscard]] Subscription observe(Observer observer) { return inner_.observe(std::move(observer)); }
    std::size_t observerCount() const { return inner_.observerCount(); }

private:
    friend Owner;

    bool set(T value) { return inner_.set(std::move(value)); }
    template <typename Edit> bool modify(Edit&& edit) { return inner_.modify(std::forward<Edit>(edit)); }
    template <typename Edit> bool mutate(Edit&& edit) { return inner_.mutate(std::forward<Edit>(edit)); }

    Published<T> inner_;
};

} // namespace tovaro
