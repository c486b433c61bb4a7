#pragma once
// The message sets and every model, for the session's own files only: chat_client.hpp merely names
// them, so that the windows which include it compile neither the sets nor the models they don't show.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/models/apps.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/services/encryption_link.hpp"
#include "clientkit/session/session_cases.hpp"
#include "clientkit/session/uploads.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"
