// Callbacks between the parts of the program, with what they promise in their type.
//
// Required<R(A...)>: the program must supply it; the part calls it without asking. A struct of hooks lists
// its required ones in `missing()` (KV_HOOK below), and the program refuses to start while one is empty,
// naming it.
// Optional<R(A...)>: may be left empty; calling an empty one does nothing and answers R{}.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv {

template <class Signature>
class Required;
template <class Signature>
class Optional;

template <class R, class... A>
class Required<R(A...)> {
  public:
    Required() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Required> && std::is_invocable_r_v<R, F&, A...>) Required(F f)
        : fn_(std::move(f)) {}  // NOLINT: a lambda becomes the hook

    R operator()(A... args) const { return fn_(std::forward<A>(args)...); }
    explicit operator bool() const { return bool(fn_); }

  private:
    std::function<R(A...)> fn_;
};

template <class R, class... A>
class Optional<R(A...)> {
  public:
    Optional() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Optional> && std::is_invocable_r_v<R, F&, A...>) Optional(F f)
        : fn_(std::move(f)) {}  // NOLINT: a lambda becomes the hook

    R operator()(A... args) const {
        if (!fn_) return R();
        return fn_(std::forward<A>(args)...);
    }
    explicit operator bool() const { return bool(fn_); }

  private:
    std::function<R(A...)> fn_;
};

// One entry of a hook struct's `missing()` list.
struct HookEntry {
    const char* name;
    bool set;
};

// The names of the empty entries, each as "group.name".
inline std::vector<std::string> missingHooks(const char* group, std::initializer_list<HookEntry> hooks) {
    std::vector<std::string> missing;
    for (const HookEntry& h : hooks) {
        if (!h.set) missing.push_back(std::string(group) + "." + h.name);
    }
    return missing;
}

}  // namespace kv

// An entry of a `missing()` list: KV_HOOK(send) names the member `send` and tells whether it is set.
#define KV_HOOK(member) \
    ::kv::HookEntry { #member, bool(member) }
