// What the session signs on with, and what it keeps of an account, after the account's confirmed
// security changes: the password and the remembered-device token, in the credentials and in the
// keyring, and the installation's settings.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDateTime>

#include <algorithm>

namespace velmorin {
namespace {

constexpr std::string_view rememberedNameKey = "screenName";

} // namespace

std::vector<std::string> ChatClient::ownKeyringAccounts() const {
    if (!credentials_) {
        return {};
    }
    const std::string& host = credentials_->host;
    std::vector<std::string> accounts{Keychain::account(credentials_->typedName, host)};
    const Account::State& welcomed = account_->state();
    if (!welcomed.accountNumber || welcomed.screenName.empty()) {
        return accounts;
    }
    const std::string number = std::to_string(*welcomed.accountNumber);
    const std::string name = Keychain::account(welcomed.screenName, host);
    if (accounts.front() != name && credentials_->typedName != number) {
        return accounts;
    }
    for (const std::string& account : {name, Keychain::account(number, host)}) {
        if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) {
            accounts.push_back(account);
        }
    }
    return accounts;
}

void ChatClient::rememberNewPassword(const std::string& password) {
    if (!credentials_) {
        return;
    }
    credentials_->password = password;
    if (credentials_->savePassword) {
        // Filed under the name typed, where the sign-on form looks; a copy the account's other name
        // keeps from an earlier sign-on is replaced rather than left behind.
        inKeyring("Your new password couldn't be saved in your keyring.", [password, accounts = ownKeyringAccounts()] {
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
    inKeyring(std::nullopt, [accounts = ownKeyringAccounts()] {
        for (const std::string& account : accounts) {
            Keychain::deleteDeviceToken(account);
        }
    });
}

void ChatClient::forgetDeletedAccount() {
    if (credentials_) {
        inKeyring("The deleted account's saved password couldn't be removed from your keyring.",
                  [accounts = ownKeyringAccounts()] {
                      for (const std::string& account : accounts) {
                          Keychain::remove(account);
                          Keychain::deleteDeviceToken(account);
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
