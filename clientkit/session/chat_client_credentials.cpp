// What the session signs on with, and what it keeps of an account, after the account's confirmed
// security changes: the password and the remembered-device token, in the credentials and in the
// keyring, and the installation's settings.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/saved_passwords.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>

namespace velmorin {
namespace {

constexpr std::string_view rememberedNameKey = "screenName";

} // namespace

OwnKeyring ChatClient::ownKeyringAccounts() const {
    if (!credentials_) {
        return {};
    }
    const std::string& host = credentials_->host;
    const Account::State& welcomed = account_->state();
    if (!welcomed.accountNumber || welcomed.screenName.empty()) {
        return {credentials_->typedAccount, {}};
    }
    const std::string number = std::to_string(*welcomed.accountNumber);
    const std::string name = Keychain::account(welcomed.screenName, host);
    if (Keychain::account(credentials_->typedName, host) != name && credentials_->typedName != number) {
        return {credentials_->typedAccount, {}};
    }
    return {credentials_->typedAccount, {name, Keychain::account(number, host)}};
}

void ChatClient::rememberNewPassword(const std::string& password) {
    if (!credentials_) {
        return;
    }
    credentials_->password = password;
    if (credentials_->savePassword) {
        // Filed under the name typed, where the sign-on form looks; a copy the account's other name
        // keeps from an earlier sign-on is replaced rather than left behind.
        SavedPasswords::record(defaults_, Keychain::account(credentials_->typedName, credentials_->host));
        inKeyring("Your new password couldn't be saved in your keyring.",
                  [password, own = ownKeyringAccounts()] {
                      const std::vector<std::string> accounts = own.mine();
                      Keychain::save(password, accounts.front());
                      for (auto other = accounts.begin() + 1; other != accounts.end(); ++other) {
                          if (Keychain::password(*other)) {
                              Keychain::save(password, *other);
                          }
                      }
                  });
    }
    Log::session().info("password changed");
}

void ChatClient::forgetDeviceToken() {
    if (!credentials_) {
        return;
    }
    credentials_->deviceToken.reset();
    inKeyring(std::nullopt, [own = ownKeyringAccounts()] {
        for (const std::string& account : own.mine()) {
            Keychain::deleteDeviceToken(account);
        }
    });
}

void ChatClient::forgetDeletedAccount() {
    if (credentials_) {
        forgetSavedPassword(ownKeyringAccounts(),
                            Keychain::account(credentials_->typedName, credentials_->host),
                            "The deleted account's saved password couldn't be removed from your keyring.");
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
