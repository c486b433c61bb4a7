// What the session signs on with, and what it keeps of an account, after the account's confirmed
// security changes: the password and the remembered-device token, in the credentials and in the
// keyring, and the installation's settings.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>

namespace velmorin {
namespace {

constexpr std::string_view rememberedNameKey = "screenName";

} // namespace

void ChatClient::rememberNewPassword(const std::string& password) {
    if (!credentials_) {
        return;
    }
    credentials_->password = password;
    if (credentials_->savePassword) {
        const std::string account = Keychain::account(account_->state().screenName, credentials_->host);
        inKeyring("Your new password couldn't be saved in your keyring.",
                  [password, account] { Keychain::save(password, account); });
    }
    Log::session().info("password changed");
}

void ChatClient::forgetDeviceToken() {
    if (!credentials_) {
        return;
    }
    credentials_->deviceToken.reset();
    const std::string host = credentials_->host;
    std::vector<std::string> accounts{Keychain::account(account_->state().screenName, host)};
    if (account_->state().accountNumber) {
        accounts.push_back(Keychain::account(std::to_string(*account_->state().accountNumber), host));
    }
    inKeyring(std::nullopt, [accounts] {
        for (const std::string& account : accounts) {
            Keychain::deleteDeviceToken(account);
        }
    });
}

void ChatClient::forgetDeletedAccount() {
    if (credentials_) {
        const std::string account = Keychain::account(account_->state().screenName, credentials_->host);
        std::optional<std::string> numberAccount;
        if (account_->state().accountNumber) {
            numberAccount = Keychain::account(std::to_string(*account_->state().accountNumber), credentials_->host);
        }
        inKeyring("The deleted account's saved password couldn't be removed from your keyring.",
                  [account, numberAccount] {
                      Keychain::remove(account);
                      Keychain::deleteDeviceToken(account);
                      if (numberAccount) {
                          Keychain::deleteDeviceToken(*numberAccount);
                      }
                  });
    }
    if (const auto remembered = defaults_.string(rememberedNameKey);
        remembered && unicode::caseInsensitiveEqual(*remembered, account_->state().screenName)) {
        defaults_.remove(rememberedNameKey);
    }
}

void ChatClient::rememberRecoveryNudgeDismissed(int64_t accountNumber) {
    defaults_.set(Account::recoveryNudgeKey(accountNumber),
                  static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

} // namespace velmorin
