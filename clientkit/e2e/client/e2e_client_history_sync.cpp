// One history sync pass: upload what is pending in chunks the server takes, list and fetch the chunks
// stored since the last pass, and merge the entries new to this device.
#include "clientkit/e2e/client/e2e_client.hpp"

#include "clientkit/e2e/client/e2e_client_transaction.hpp"
#include "clientkit/e2e/client/e2e_history_entries.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"

#include <algorithm>

namespace velmorin {

// Shared by the callbacks of one pass, which keep it alive between replies. The key, its id and
// the starting mark are those read at the start, so a pass works with one key throughout even if
// the stored one changes meanwhile.
struct E2EClient::SyncPass {
    crypto::Bytes key;
    std::string keyID;
    // Pending entries in upload groups, each small enough for one chunk.
    std::vector<std::vector<E2EReceived>> uploads;
    std::optional<int64_t> readThrough;
    std::vector<HistoryChunkInfo> listed;
    // Counts through uploads first and through listed afterwards, so each way out of the upload
    // stage sets it back to zero.
    std::size_t next = 0;
    // The highest time of the chunks handled, and the lowest of those whose fetch got no proper answer:
    // the mark stays below that one, so the next pass lists it again.
    int64_t mark = 0;
    std::optional<int64_t> unfetchedAt;
    std::vector<E2EReceived> entries;
    std::function<void(std::vector<E2EReceived>)> done;
};

namespace {

// Read in a single transaction, so the key, the switch, the queue and the mark belong to the same
// moment.
struct PassStart {
    std::optional<crypto::Bytes> key;
    bool syncing = false;
    std::vector<E2EReceived> pending;
    std::optional<int64_t> readThrough;
};

} // namespace

// The stages follow one another: uploadNext, listChunks, fetchNext, merge. A failed upload only
// cuts the first stage short, while a missing key or chunk list ends the pass with no entries; on
// each of these ways done is called once.
void E2EClient::syncHistory(std::function<void(std::vector<E2EReceived>)> done) {
    transact<PassStart>(
        [](E2EDevice&, E2EStore::Extras& extras) {
            return PassStart{.key = extras.historyKey,
                             .syncing = extras.syncing == true,
                             .pending = extras.pending.value_or(std::vector<E2EReceived>{}),
                             .readThrough = extras.historyReadThrough};
        },
        [this, done](Transacted<PassStart> start) {
            if (!start.value || !start.value->key) {
                done({});
                return;
            }
            auto pass =
                std::make_shared<SyncPass>(SyncPass{.key = *start.value->key,
                                                    .keyID = E2EHistoryCrypto::keyID(*start.value->key),
                                                    .readThrough = start.value->readThrough,
                                                    .mark = start.value->readThrough.value_or(0),
                                                    .done = done});
            // The switch governs uploading alone. With it off there are no groups, and the pass
            // goes straight on to listing and fetching.
            if (start.value->syncing) {
                pass->uploads =
                    E2EHistoryEntries::uploadGroups(start.value->pending, HistoryChunk::maximumData);
            }
            uploadNext(pass);
        });
}

void E2EClient::uploadNext(std::shared_ptr<SyncPass> pass) {
    if (pass->next == pass->uploads.size()) {
        pass->next = 0;
        listChunks(pass);
        return;
    }
    const std::vector<E2EReceived>& group = pass->uploads[pass->next];
    // Dividing by 1000.0 keeps the fraction, so 1500 milliseconds become 1.5 seconds and not 1.
    // The same id must go into the seal and into the request, since openChunk is given the chunk's
    // id again.
    const std::string id =
        E2EHistoryCrypto::chunkID(deviceID_, E2EDate::fromUnixSeconds(nowMilliseconds() / 1000.0));
    std::string data;
    try {
        data = E2EHistoryCrypto::sealChunk(group, id, pass->key);
    } catch (const std::exception&) {
        data.clear();
    }
    // A failed seal was turned into empty data above and takes the same way out as an oversized
    // chunk. A chunk of exactly the maximum size is still sent.
    if (data.empty() || static_cast<int64_t>(data.size()) > HistoryChunk::maximumData) {
        // Left pending; a later pass tries again, and a week on the entries are trimmed.
        pass->uploads.clear();
        pass->next = 0;
        listChunks(pass);
        return;
    }
    ask(client::PutHistory{.chunk = HistoryChunk{.id = id, .key = pass->keyID, .data = data}},
        [this, pass](std::optional<ServerMessage> reply) {
            // Without an Ok the remaining groups are given up for this pass. Their entries leave
            // the stored queue only after an Ok, so they are still there for the next one.
            if (!reply || !std::holds_alternative<server::Ok>(*reply)) {
                pass->uploads.clear();
                pass->next = 0;
                listChunks(pass);
                return;
            }
            std::set<std::string> uploaded;
            for (const E2EReceived& entry : pass->uploads[pass->next]) {
                uploaded.insert(entry.id);
            }
            transact<bool>(
                [uploaded](E2EDevice&, E2EStore::Extras& extras) {
                    // By id, so entries added while the chunk was on its way stay pending.
                    if (extras.pending) {
                        std::erase_if(*extras.pending,
                                      [&](const E2EReceived& entry) { return uploaded.contains(entry.id); });
                    }
                    return true;
                },
                [this, pass](Transacted<bool>) {
                    // Moves on even if the queue could not be updated. Those entries then stay
                    // pending and go up again in a later pass, under their old entry ids.
                    ++pass->next;
                    uploadNext(pass);
                });
        });
}

void E2EClient::listChunks(std::shared_ptr<SyncPass> pass) {
    ask(client::ListHistory{.since = pass->readThrough}, [this, pass](std::optional<ServerMessage> reply) {
        const auto* list = reply ? std::get_if<server::HistoryList>(&*reply) : nullptr;
        if (list == nullptr) {
            // The stored mark is not touched, so the next pass asks from the same point.
            pass->done({});
            return;
        }
        pass->listed = list->chunks;
        fetchNext(pass);
    });
}

void E2EClient::fetchNext(std::shared_ptr<SyncPass> pass) {
    if (pass->next == pass->listed.size()) {
        merge(pass);
        return;
    }
    const HistoryChunkInfo& info = pass->listed[pass->next];
    // Takes the maximum, so the mark does not depend on the order in which the server lists the
    // chunks.
    const auto handled = [pass](int64_t at) {
        pass->mark = std::max(pass->mark, at);
        ++pass->next;
    };
    // A chunk under another key is counted as handled without being fetched, which is why restore
    // clears the stored mark when it changes the key.
    if (info.key != pass->keyID) {
        handled(info.at);
        fetchNext(pass);
        return;
    }
    ask(client::GetHistory{.id = info.id}, [this, pass, handled](std::optional<ServerMessage> reply) {
        const HistoryChunkInfo& info = pass->listed[pass->next];
        const auto* fetched = reply ? std::get_if<server::HistoryChunkMessage>(&*reply) : nullptr;
        if (fetched == nullptr) {
            // Keeps the lowest time: failures at 500 and then 300 leave 300. The chunk does not
            // raise the mark, but the pass goes on to the ones after it.
            pass->unfetchedAt = std::min(pass->unfetchedAt.value_or(info.at), info.at);
            ++pass->next;
            fetchNext(pass);
            return;
        }
        try {
            for (E2EReceived& entry :
                 E2EHistoryCrypto::openChunk(fetched->chunk.data, fetched->chunk.id, pass->key)) {
                // Controls steer the devices when they arrive; replayed from history they would steer them
                // again.
                if (!entry.control) {
                    pass->entries.push_back(std::move(entry));
                }
            }
        } catch (const std::exception& error) {
            // A chunk that does not open never will: passed over for good, but not without a word.
            Log::session().error("history: chunk " + info.id +
                                 " could not be opened and is passed over: " + error.what());
        }
        // Reached by chunks that opened and by those that did not, so an unreadable one does not
        // hold the mark back.
        handled(info.at);
        fetchNext(pass);
    });
}

void E2EClient::merge(std::shared_ptr<SyncPass> pass) {
    int64_t mark = pass->mark;
    if (pass->unfetchedAt) {
        // With a start of 100 and chunks at 200, 300 and 400 of which 300 got no answer, the mark
        // falls from 400 to 299. The chunk at 400 may then be fetched again, and its entries are
        // recognised by id.
        mark = std::min(mark, *pass->unfetchedAt - 1);
    }
    // The mark does not fall behind where this pass began.
    mark = std::max(mark, pass->readThrough.value_or(0));
    const int64_t keptAfter = nowMilliseconds() - historyMilliseconds;
    transact<std::vector<E2EReceived>>(
        [mark, keptAfter, entries = std::move(pass->entries)](E2EDevice&, E2EStore::Extras& extras) {
            // The stored mark may have moved on while this pass ran; the higher of the two stays.
            extras.historyReadThrough = std::max(mark, extras.historyReadThrough.value_or(mark));
            std::set<std::string> known;
            // Collected inside the transaction, so entries that reached the history while chunks
            // were being fetched count as known.
            for (const E2EReceived& entry : extras.history) {
                known.insert(entry.id);
            }
            std::vector<E2EReceived> fresh = E2EHistoryEntries::notIn(entries, known);
            for (const E2EReceived& entry : fresh) {
                // An entry a week old or more is not stored but stays in the result. What is
                // stored goes into the history and not into pending, so this device does not queue
                // fetched entries for upload here.
                if (entry.at > keptAfter) {
                    extras.history.push_back(entry);
                }
            }
            return fresh;
        },
        [pass](Transacted<std::vector<E2EReceived>> merged) {
            pass->done(merged.value.value_or(std::vector<E2EReceived>{}));
        });
}

} // namespace velmorin
