# kov as a container image: FROM scratch, the one static file /kov.
# Put the release binaries (kov-3.0-linux-<platform>) in a folder and build
# from it; the builder picks each platform's binary by TARGETARCH and
# TARGETVARIANT (linux/arm/v7 takes kov-3.0-linux-arm-v7):
#   docker buildx build --platform linux/amd64,linux/arm/v7 -f Containerfile DIR
#   buildah build --platform linux/arm64 -f Containerfile DIR
# packaging/release builds its image with this file, giving REVISION the
# commit.
FROM scratch
ARG TARGETARCH
ARG TARGETVARIANT=
ARG VERSION=3.0
ARG REVISION=unknown
COPY --chmod=0755 kov-${VERSION}-linux-${TARGETARCH}${TARGETVARIANT:+-${TARGETVARIANT}} /kov
LABEL org.opencontainers.image.version=${VERSION} org.opencontainers.image.revision=${REVISION}
ENTRYPOINT ["/kov"]
