# The program's deployment values (see VelnorDeployment.cmake), in one list that the top-level
# project and the deployment test both read.

# Updates: without a host or a signing key a build reports updates as disabled and never checks.
velnor_deployment_value(UPDATE_HOST TEST_DEFAULT ""
  DOC "Host name of the update server, which serves /beta.json and its signature /beta.json.sig")
velnor_deployment_value(UPDATE_SIGNING_KEY TEST_DEFAULT ""
  DOC "Ed25519 public key that signs the update manifests, as 64 hexadecimal digits")
if(NOT VELNOR_UPDATE_SIGNING_KEY STREQUAL "" AND NOT VELNOR_UPDATE_SIGNING_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "VELNOR_UPDATE_SIGNING_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${VELNOR_UPDATE_SIGNING_KEY}" key_digits)
if(NOT key_digits EQUAL 0 AND NOT key_digits EQUAL 64)
  message(FATAL_ERROR "VELNOR_UPDATE_SIGNING_KEY must be 64 hexadecimal digits")
endif()

# Feedback and the addresses the interface shows.
velnor_deployment_value(FEEDBACK_HOST TEST_DEFAULT "feedback.velnor.invalid"
  DOC "Host name of the HTTPS feedback service (the sender posts to /api/feedback)")
velnor_deployment_value(SUPPORT_ADDRESS TEST_DEFAULT "support@velnor.invalid"
  DOC "E-mail address the feedback note offers for support")
velnor_deployment_value(PRIVACY_ADDRESS TEST_DEFAULT "https://velnor.invalid/privacy"
  DOC "HTTPS address of the privacy notice (path /privacy)")

# Speech models: the repository's base address (the file's URL is it + "resolve/main/<file>")
# and each file's exact size in bytes and SHA-256 (64 lower-case hexadecimal digits). The test
# defaults name no reachable host and a digest no file has, so a test build never installs a model.
velnor_deployment_value(SPEECH_MODEL_BASE_URL TEST_DEFAULT "https://models.invalid/whisper.cpp/"
                        DOC "HTTPS base address of the whisper.cpp model repository, ending in /")
velnor_deployment_value(BALANCED_MODEL_SIZE TEST_DEFAULT "147951465" DOC "Size in bytes of ggml-base.bin")
velnor_deployment_value(BALANCED_MODEL_SHA256 TEST_DEFAULT "0000000000000000000000000000000000000000000000000000000000000000"
                        DOC "SHA-256 of ggml-base.bin")
velnor_deployment_value(ACCURATE_MODEL_SIZE TEST_DEFAULT "487601967" DOC "Size in bytes of ggml-small.bin")
velnor_deployment_value(ACCURATE_MODEL_SHA256 TEST_DEFAULT "0000000000000000000000000000000000000000000000000000000000000000"
                        DOC "SHA-256 of ggml-small.bin")

# The program file's version resource (Windows file properties).
velnor_deployment_value(COMPANY_NAME TEST_DEFAULT "Velnor developers"
  DOC "Company name in the Windows program file's version resource")
velnor_deployment_value(LEGAL_COPYRIGHT TEST_DEFAULT "Copyright (C) Velnor developers"
  DOC "Copyright notice in the Windows program file's version resource")
