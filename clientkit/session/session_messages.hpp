#pragma once
// The message sets, for the session's own files only: chat_client.hpp merely names them, so that the
// windows which include it do not compile them.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/session_cases.hpp"
#include "clientkit/session/services/encryption_link.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/server_message.hpp"
