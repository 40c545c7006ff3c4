# Provider and local-server replies behind the byte that picks the exchange: 0 Anthropic,
# 1 OpenAI, 2 Gemini and 3 OpenAI-compatible extraction; 4 Gemini and 5 OpenAI-compatible key
# checks (model "model-1"); 6 Ollama tags and 7 OpenAI model list discovery; 8 Ollama pull
# progress lines; 9 Ollama running models (model "qwen3:8b"); 10 a chat completion around a
# synthesis result citing excerpt "e1" of scope "scope-1".
import json

(ANTHROPIC, OPENAI, GEMINI, COMPATIBLE, GEMINI_KEY, COMPATIBLE_KEY, OLLAMA_TAGS, OPENAI_LIST, PULL, LOADED,
 SYNTHESIS) = range(11)


def text(value):
    return json.dumps(value, ensure_ascii=False)


def reply(selector, body):
    if not isinstance(body, bytes):
        body = text(body).encode()
    return bytes([selector]) + body


PAYLOAD = text({"title": "Sparse Mixtures of Tiny Experts", "authors": ["Okafor, Mira", "Per Lindqvist and Ana Ruiz"],
                "year": 2023, "doi": "10.5555/TINY.2023", "venue": "Journal of Small Models", "confidence": 0.82,
                "needs_review": False})
ODD_PAYLOAD = text({"title": "  ", "authors": [], "year": None, "confidence": 1.5, "needs_review": None})

RESULT = text({"contractVersion": 1, "claims": [{"text": "Dose mattered.", "evidenceIDs": ["e1"]}], "methods": [],
               "findings": [{"text": "A finding.", "evidenceIDs": ["e1", "e1"]}], "gaps": [], "uncertainties": [],
               "provider": "local", "model": "llama3.1:8b", "scopeHash": "scope-1"})


def chat(content, finish_reason="stop"):
    return {"id": "chatcmpl-1", "object": "chat.completion",
            "choices": [{"index": 0, "message": {"role": "assistant", "content": content}, "finish_reason": finish_reason}]}


SEEDS = {
    "anthropic": reply(ANTHROPIC, {"id": "msg_1", "type": "message", "role": "assistant", "model": "claude",
                                   "content": [{"type": "thinking", "thinking": "..."}, {"type": "text", "text": PAYLOAD}],
                                   "stop_reason": "end_turn", "usage": {"input_tokens": 10, "output_tokens": 20}}),
    "anthropic-max-tokens": reply(ANTHROPIC, {"content": [{"type": "text", "text": "{\"title\":"}], "stop_reason": "max_tokens"}),
    "anthropic-odd-payload": reply(ANTHROPIC, {"content": [{"type": "text", "text": ODD_PAYLOAD}]}),
    "openai": reply(OPENAI, {"id": "resp_1", "object": "response", "status": "completed",
                             "output": [{"type": "reasoning", "summary": []},
                                        {"type": "message", "role": "assistant",
                                         "content": [{"type": "refusal", "refusal": "no"},
                                                     {"type": "output_text", "text": PAYLOAD}]}]}),
    "openai-incomplete": reply(OPENAI, {"status": "incomplete", "output": []}),
    "gemini": reply(GEMINI, {"candidates": [{"content": {"role": "model", "parts": [{"text": PAYLOAD[:20]}, {"text": PAYLOAD[20:]}]},
                                             "finishReason": "STOP", "index": 0}], "usageMetadata": {}}),
    "gemini-safety": reply(GEMINI, {"candidates": [{"finishReason": "SAFETY"}]}),
    "compatible": reply(COMPATIBLE, chat(PAYLOAD)),
    "compatible-length": reply(COMPATIBLE, chat(PAYLOAD, "length")),
    "compatible-fenced": reply(COMPATIBLE, chat("```json\n" + PAYLOAD + "\n```")),
    "gemini-key": reply(GEMINI_KEY, {"name": "models/model-1", "supportedGenerationMethods": ["countTokens", "generateContent"]}),
    "gemini-key-embed-only": reply(GEMINI_KEY, {"name": "models/model-1", "supportedGenerationMethods": ["embedContent"]}),
    "compatible-key": reply(COMPATIBLE_KEY, {"object": "list", "data": [{"id": "other", "object": "model"}, {"id": "model-1"}]}),
    "compatible-key-missing": reply(COMPATIBLE_KEY, {"data": [{"object": "model"}]}),
    "ollama-tags": reply(OLLAMA_TAGS, {"models": [
        {"name": "llava:7b", "model": "llava:7b", "size": 4733363377, "details": {"format": "gguf", "families": ["llama", "clip"]}},
        {"name": "deepseek-r1:8b", "size": 4.9e9, "details": {"families": None}},
        {"name": "DeepSeek-R1:8B-Q4_K_M"}, {"name": ""}]}),
    "ollama-tags-wrong": reply(OLLAMA_TAGS, {"models": [{"name": 7}]}),
    "openai-list": reply(OPENAI_LIST, {"object": "list", "data": [
        {"id": "mlx-community/Qwen2.5-VL-7B-Instruct-4bit", "object": "model"}, {"id": "qwen2.5-vl-7b-instruct-gguf"},
        {"id": "lmstudio/QwQ-32B.q8_0"}, {"id": None}]}),
    "pull": reply(PULL, b'{"status":"pulling manifest"}\n'
                        b'{"status":"pulling 6a0746a1ec1a","digest":"sha256:6a07","total":4683073184,"completed":241591}\r\n'
                        b"\n"
                        b'{"status":"verifying sha256 digest"}\n{"status":"writing manifest"}\n{"status":"success"}\n'),
    "pull-error": reply(PULL, b'{"status":"pulling manifest"}\n{"error":"pull model manifest: file does not exist"}\n'),
    "pull-odd-counts": reply(PULL, b'{"status":"x","completed":1.5e300,"total":-3}\n[1,2]\nnot json\n'
                                   b'{"completed":18446744073709551615,"total":0.5}\n{"status":"success"'),
    "loaded": reply(LOADED, {"models": [{"name": "llama3.1:8b", "model": "llama3.1:8b", "size": 6654289920},
                                        {"name": "qwen3:8b", "model": "qwen3:8b", "expires_at": "2024-06-04T14:38:31Z"}]}),
    "loaded-odd": reply(LOADED, {"models": [{"model": "qwen3:8b"}, 3]}),
    "synthesis": reply(SYNTHESIS, chat(RESULT)),
    "synthesis-unknown-evidence": reply(SYNTHESIS, chat(RESULT.replace('["e1", "e1"]', '["e9"]'))),
    "synthesis-extra-key": reply(SYNTHESIS, chat(RESULT[:-1] + ', "notes": ""}')),
    "synthesis-no-choices": reply(SYNTHESIS, {"choices": []}),
}
