if(LUNAFER_SANITIZE)
    if(MSVC)
        add_compile_options(/fsanitize=address)
    else()
        # GCC's "undefined" leaves out a float that does not fit the integer it is converted to.
        add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address,undefined,float-cast-overflow)
    endif()
endif()
