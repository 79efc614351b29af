; hang.com: never ends.
        .text   256
here:   jmps    here
