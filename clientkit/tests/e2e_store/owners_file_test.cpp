// Which sign-ons may open a store, from "owners.json" and the store's files alone; the whole sessions
// over a real keyring are in the e2e session tests.
#include "clientkit/e2e/store/e2e_owners.hpp"
#include "clientkit/e2e/store/private_files.hpp"
#include "clientkit/tests/e2e_store/vault_fixture.hpp"

#include <nlohmann/json.hpp>

namespace velmorin::testing {
namespace {

// Works on the owners file itself, beside the vault, so a case can plant any text and compare the
// exact text left behind.
class OwnersFileTest : public VaultTest {
protected:
    std::filesystem::path file() const { return vault.folder() / "owners.json"; }
    // A missing file reads as "", the same as the "no file" mark in the cases, so one comparison
    // covers both.
    std::string text() const {
        const auto bytes = PrivateFiles::read(file());
        return bytes ? std::string(bytes->begin(), bytes->end()) : "";
    }
    // Makes the folder first, since each claim case begins by removing it and the vault may not
    // have saved anything yet.
    void write(std::string_view text) const {
        PrivateFiles::makeFolder(vault.folder());
        PrivateFiles::write(file(), bytesOf(text));
    }
};

// Each case: what the folder holds for store 7 at host "h", the claim, and what the claim gives.
TEST_F(OwnersFileTest, AStoreOpensOnlyForANameItShowsOrThePasswordBacks) {
    struct Case {
        std::string_view label;
        std::string_view owners; // "" for no file
        bool storeMade;
        std::string typed;
        bool passwordBacks;
        bool opens;
        std::string_view ownersAfter; // the file's text afterwards
    };
    // Results are compared as text, so spacing and key order count: the file is compact JSON, with
    // "7@h" ahead of "8@h".
    const std::string recorded = R"({"7@h":["ada@h"]})";
    for (const Case& test : {
             Case{"a new store", "", false, "grace@h", false, true, R"({"7@h":["grace@h"]})"},
             Case{"a name it was opened under", recorded, true, "ada@h", false, true, recorded},
             Case{"the number typed", recorded, true, "7@h", false, true, R"({"7@h":["ada@h","7@h"]})"},
             Case{"another name, the password saved under it typed", recorded, true, "adeline@h", true, true,
                  R"({"7@h":["ada@h","adeline@h"]})"},
             Case{"another name", recorded, true, "grace@h", false, false, recorded},
             Case{"recorded, its files gone", recorded, false, "grace@h", false, false, recorded},
             Case{"an earlier build's, the name no other store's", R"({"8@h":["ada@h"]})", true, "grace@h",
                  false, true, R"({"7@h":["grace@h"],"8@h":["ada@h"]})"},
             Case{"an earlier build's, the name another store's", R"({"8@h":["grace@h"]})", true, "grace@h",
                  false, false, R"({"8@h":["grace@h"]})"},
             Case{"a record that doesn't read", R"({"7@h":"ada@h"})", true, "ada@h", true, false,
                  R"({"7@h":"ada@h"})"},
             Case{"no name typed", "", true, "", true, false, ""},
         }) {
        SCOPED_TRACE(test.label);
        // Only the folder is cleared between cases. The keyring entry made by an earlier save
        // stays, and later saves for "7@h" go on with it.
        std::filesystem::remove_all(vault.folder());
        if (!test.owners.empty()) {
            write(test.owners);
        }
        // One sealed device file is what makes store 7 exist here, with or without a record in
        // owners.json.
        if (test.storeMade) {
            vault.save(bytesOf("device state"), "7@h", "device");
        }
        std::vector<std::string> asked;
        // Gives the same answer for each account and notes which were asked. A yes is not enough
        // by itself: the unreadable record and the empty name both have passwordBacks true and are
        // still refused.
        const E2EClaim claim{.typed = test.typed, .savedPasswordIsTyped = [&](const std::string& account) {
                                 asked.push_back(account);
                                 return test.passwordBacks;
                             }};
        // The host is passed as "H" while the records say "h", so the claim has to lower its case
        // before it looks up "7@h". No value back means the store may open; otherwise the value is
        // the reason for refusing.
        const std::optional<std::string> refused = E2EOwners::claim(vault, 7, "H", claim);
        EXPECT_EQ(!refused, test.opens) << refused.value_or("");
        EXPECT_EQ(text(), test.ownersAfter);
        for (const std::string& account : asked) {
            EXPECT_EQ(account, "ada@h") << "only names the store was opened under are asked of";
        }
        // A claim, granted or refused, must leave the sealed state as it was and still readable.
        if (test.storeMade) {
            EXPECT_EQ(vault.load("7@h", "device"), bytesOf("device state"));
        }
    }
}

// The first name is appended after "ada@h". The second is already listed under "8@h", so it is
// refused, and the text at the end shows that the refusal wrote nothing.
TEST_F(OwnersFileTest, ARenameAddsTheNewNameUnlessAnotherStoreHoldsIt) {
    write(R"({"7@h":["ada@h"],"8@h":["grace@h"]})");
    EXPECT_TRUE(E2EOwners::addName(vault, 7, "h", "adeline@h"));
    EXPECT_FALSE(E2EOwners::addName(vault, 7, "h", "grace@h"));
    EXPECT_EQ(text(), R"({"7@h":["ada@h","adeline@h"],"8@h":["grace@h"]})");
}

} // namespace
} // namespace velmorin::testing
