// The Secret Service store and the choice between the stores.
//
// libsecret's calls run here asynchronously on a main context of the
// calling thread's own, iterated until the answer comes; a time-out source
// on that context cancels a call that takes too long, so that a silent
// service or a prompt nobody answers cannot hold the caller.
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "base/clib/LogFile.h"
#include "platform/desktop/KeychainStores.h"

namespace platform {

namespace {

constexpr int kProbeTimeoutMs = 5000;
constexpr int kCallTimeoutMs = 10000;
constexpr char kSecretsName[] = "org.freedesktop.secrets";
constexpr char kSecretsPath[] = "/org/freedesktop/secrets";

const SecretSchema kSchema = {
    "qim.KeychainItem",
    SECRET_SCHEMA_NONE,
    {
        {"class", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"accessgroup", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// One asynchronous call on a private main context, waited for with a bound.
class CBoundedCall {
public:
    CBoundedCall() : m_pContext(g_main_context_new()), m_pCancel(g_cancellable_new()) {
        g_main_context_push_thread_default(m_pContext);
    }
    ~CBoundedCall() {
        if (m_pResult != nullptr) g_object_unref(m_pResult);
        g_object_unref(m_pCancel);
        g_main_context_pop_thread_default(m_pContext);
        g_main_context_unref(m_pContext);
    }
    CBoundedCall(const CBoundedCall&) = delete;
    CBoundedCall& operator=(const CBoundedCall&) = delete;

    GCancellable* Cancellable() const { return m_pCancel; }
    static void Done(GObject* /*pSource*/, GAsyncResult* pResult, gpointer pCall) {
        static_cast<CBoundedCall*>(pCall)->m_pResult = G_ASYNC_RESULT(g_object_ref(pResult));
    }
    // Iterates until the call ended (cancelled after nTimeoutMs); its result.
    GAsyncResult* Wait(int nTimeoutMs) {
        GSource* pTimeout = g_timeout_source_new(static_cast<guint>(nTimeoutMs));
        g_source_set_callback(pTimeout, Cancel, m_pCancel, nullptr);
        g_source_attach(pTimeout, m_pContext);
        // A cancelled call still ends through its callback, at once.
        while (m_pResult == nullptr)
            g_main_context_iteration(m_pContext, TRUE);
        g_source_destroy(pTimeout);
        g_source_unref(pTimeout);
        return m_pResult;
    }

private:
    static gboolean Cancel(gpointer pCancel) {
        g_cancellable_cancel(static_cast<GCancellable*>(pCancel));
        return G_SOURCE_REMOVE;
    }

    GMainContext* m_pContext;
    GCancellable* m_pCancel;
    GAsyncResult* m_pResult = nullptr;
};

// A session bus is used only when one is named: by the environment, or as
// the user's bus socket. Otherwise GIO would try to start one.
bool SessionBusNamed() {
    const char* pszAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pszAddress != nullptr && pszAddress[0] != '\0') return true;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    if (pszRuntime == nullptr || pszRuntime[0] != '/') return false;
    std::string socket = std::string(pszRuntime) + "/bus";
    struct stat st;
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

GHashTable* Attributes(const KeychainItemKey& key) {
    GHashTable* pTable = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
    g_hash_table_insert(pTable, const_cast<char*>("class"), g_strdup(key.strClass.c_str()));
    g_hash_table_insert(pTable, const_cast<char*>("service"), g_strdup(key.strService.c_str()));
    g_hash_table_insert(pTable, const_cast<char*>("account"), g_strdup(key.strAccount.c_str()));
    g_hash_table_insert(pTable, const_cast<char*>("accessgroup"),
                        g_strdup(key.strAccessGroup.c_str()));
    return pTable;
}

// Attribute texts travel as C strings: one holding a zero byte would name
// another item.
bool Representable(const KeychainItemKey& key) {
    for (const std::string* p :
         {&key.strClass, &key.strService, &key.strAccount, &key.strAccessGroup}) {
        if (p->find('\0') != std::string::npos || !g_utf8_validate(p->data(), -1, nullptr)) {
            return false;
        }
    }
    return true;
}

bool NotFound(GError* pError) {
    return pError != nullptr && pError->domain == SECRET_ERROR &&
           pError->code == SECRET_ERROR_NO_SUCH_OBJECT;
}

class CSecretServiceKeychain : public CKeychain {
public:
    KeychainStoreKind Kind() const override { return KeychainStoreKind::kSecretService; }

    KeychainStatus AddItem(const KeychainItemKey& key, std::string_view data) override {
        if (!Representable(key)) return KeychainStatus::kFailure;
        GHashTable* pAttributes = Attributes(key);
        SecretValue* pValue = secret_value_new(data.data(), static_cast<gssize>(data.size()),
                                               "application/octet-stream");
        std::string label = "qim: " + key.strService;
        CBoundedCall call;
        secret_password_storev_binary(&kSchema, pAttributes, SECRET_COLLECTION_DEFAULT,
                                      label.c_str(), pValue, call.Cancellable(), CBoundedCall::Done,
                                      &call);
        GError* pError = nullptr;
        gboolean bStored = secret_password_store_finish(call.Wait(kCallTimeoutMs), &pError);
        g_clear_error(&pError);
        secret_value_unref(pValue);
        g_hash_table_unref(pAttributes);
        return bStored ? KeychainStatus::kSuccess : KeychainStatus::kFailure;
    }

    KeychainStatus CopyItem(const KeychainItemKey& key, std::string* pData) override {
        pData->clear();
        if (!Representable(key)) return KeychainStatus::kItemNotFound;
        GHashTable* pAttributes = Attributes(key);
        CBoundedCall call;
        secret_password_lookupv(&kSchema, pAttributes, call.Cancellable(), CBoundedCall::Done,
                                &call);
        GError* pError = nullptr;
        SecretValue* pValue =
            secret_password_lookup_binary_finish(call.Wait(kCallTimeoutMs), &pError);
        g_hash_table_unref(pAttributes);
        KeychainStatus eStatus = KeychainStatus::kItemNotFound;
        if (pValue != nullptr) {
            gsize nLength = 0;
            const gchar* pBytes = secret_value_get(pValue, &nLength);
            pData->assign(pBytes, nLength);
            secret_value_unref(pValue);
            eStatus = KeychainStatus::kSuccess;
        } else if (pError != nullptr && !NotFound(pError)) {
            eStatus = KeychainStatus::kFailure;
        }
        g_clear_error(&pError);
        return eStatus;
    }

    KeychainStatus DeleteItem(const KeychainItemKey& key) override {
        if (!Representable(key)) return KeychainStatus::kItemNotFound;
        GHashTable* pAttributes = Attributes(key);
        CBoundedCall call;
        secret_password_clearv(&kSchema, pAttributes, call.Cancellable(), CBoundedCall::Done,
                               &call);
        GError* pError = nullptr;
        gboolean bRemoved = secret_password_clear_finish(call.Wait(kCallTimeoutMs), &pError);
        g_hash_table_unref(pAttributes);
        KeychainStatus eStatus = bRemoved ? KeychainStatus::kSuccess
                                 : (pError != nullptr && !NotFound(pError))
                                     ? KeychainStatus::kFailure
                                     : KeychainStatus::kItemNotFound;
        g_clear_error(&pError);
        return eStatus;
    }
};

}  // namespace

bool SecretServiceAnswers(int nTimeoutMs) {
    if (!SessionBusNamed()) return false;
    GDBusConnection* pBus = nullptr;
    {
        CBoundedCall call;
        g_bus_get(G_BUS_TYPE_SESSION, call.Cancellable(), CBoundedCall::Done, &call);
        pBus = g_bus_get_finish(call.Wait(nTimeoutMs), nullptr);
    }
    if (pBus == nullptr) return false;
    CBoundedCall call;
    g_dbus_connection_call(pBus, kSecretsName, kSecretsPath, "org.freedesktop.DBus.Peer", "Ping",
                           nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, nTimeoutMs, call.Cancellable(),
                           CBoundedCall::Done, &call);
    GVariant* pReply = g_dbus_connection_call_finish(pBus, call.Wait(nTimeoutMs), nullptr);
    bool bAnswered = pReply != nullptr;
    if (pReply != nullptr) g_variant_unref(pReply);
    g_object_unref(pBus);
    return bAnswered;
}

std::unique_ptr<CKeychain> NewSecretServiceKeychain() {
    return std::make_unique<CSecretServiceKeychain>();
}

std::unique_ptr<CKeychain> OpenKeychain() {
    if (SecretServiceAnswers(kProbeTimeoutMs)) return NewSecretServiceKeychain();
    static std::once_flag s_told;
    std::call_once(s_told, [] {
        clibLogFile(
            "keychain: no Secret Service answered; items are kept in files of the "
            "per-user data folder, protected by file permissions only\n");
    });
    return NewFileKeychain();
}

}  // namespace platform
