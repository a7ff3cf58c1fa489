// The search path's link to its peer: the sync object of the files layer
// reaches the peer's sync object through a remote proxy, made from the local
// server's published address and the peer object's name.
#include <memory>
#include <string>

#include "files/remote_path_sync_internal.h"
#include "params/remote_setup.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

namespace tessel::params {

namespace {

class ProxyPeer : public files::RemotePathPeer {
public:
    explicit ProxyPeer(t_object *p) : proxy(p) {}
    ~ProxyPeer() override { object_free(proxy); }
    t_max_err call(t_symbol *selector, t_atom_long argc, t_atom *argv) override {
        t_atom result;
        t_atom_long err = remote_object_method_typed_flags(proxy, selector, argc, argv, &result, 0, 0, nullptr);
        if (atom_gettype(&result) == ATOMTYPE_OBJ) object_free(atom_getobj(&result));
        return err;
    }

private:
    t_object *proxy;
};

} // namespace

void remotepathlink_install() {
    files::RemotePathLink link;
    link.serverAddress = [] {
        t_symbol *url = tesselserver_getremoteurl();
        return url ? std::string(url->s_name) : std::string();
    };
    link.connect = [](const std::string &address, t_symbol *name) -> std::unique_ptr<files::RemotePathPeer> {
        t_object *proxy = remote_object_get_flags(address.c_str(), name, 0, 0, nullptr);
        if (!proxy) return nullptr;
        return std::make_unique<ProxyPeer>(proxy);
    };
    files::setRemotePathLink(link);
}

} // namespace tessel::params
