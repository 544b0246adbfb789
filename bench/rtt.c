/* The server's round trip alone: the same query on one connected socket,
 * in one process, so that neither exec nor socket set-up is in the figure.
 * usage: rtt IP COUNT; prints the median round trip in microseconds. */
#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>

static const unsigned char query[] = {
    0x44, 0x33, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0,
    3, 'o', 'n', 'e', 3, 'k', 'o', 'v', 4, 't', 'e', 's', 't', 0, 0, 1, 0, 1};

static int by_value(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int count = atoi(argv[2]);
    double *us = calloc((size_t)count, sizeof *us);
    struct sockaddr_in sin = {.sin_family = AF_INET, .sin_port = htons(53)};
    inet_pton(AF_INET, argv[1], &sin.sin_addr);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (!us || fd < 0 || connect(fd, (struct sockaddr *)&sin, sizeof sin) != 0)
        return 1;
    char buf[2048];
    for (int i = 0; i < count; i++) {
        struct timespec t0, t1;
        clock_gettime(CLOCK_MONOTONIC, &t0);
        if (send(fd, query, sizeof query, 0) < 0 || recv(fd, buf, sizeof buf, 0) <= 0)
            return 1;
        clock_gettime(CLOCK_MONOTONIC, &t1);
        us[i] = (t1.tv_sec - t0.tv_sec) * 1e6 + (t1.tv_nsec - t0.tv_nsec) / 1e3;
    }
    qsort(us, (size_t)count, sizeof *us, by_value);
    printf("%.1f\n", us[count / 2]);
    return 0;
}
