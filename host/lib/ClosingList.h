#pragma once

#include <algorithm>
#include <vector>

namespace quorunittesting {
namespace host {

// The descriptors or handles a function holds while it sets something up: each is closed (with
// Close{}(handle)) when the list goes, unless it was handed on.
template <typename Handle, typename Close> class ClosingList {
public:
    ClosingList() = default;
    ClosingList(const ClosingList&) = delete;
    ClosingList& operator=(const ClosingList&) = delete;
    ~ClosingList() {
        for (const Handle handle : handles) {
            Close{}(handle);
        }
    }
    Handle Add(Handle inHandle) {
        handles.push_back(inHandle);
        return inHandle;
    }
    // Leaves inHandle open.
    Handle Release(Handle inHandle) {
        const auto found = std::find(handles.begin(), handles.end(), inHandle);
        if (found != handles.end()) {
            handles.erase(found);
        }
        return inHandle;
    }

private:
    std::vector<Handle> handles;
};

} // namespace host
} // namespace quorunittesting
